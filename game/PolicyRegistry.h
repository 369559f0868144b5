#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/Policy.h"

// Every policy by name. A policy's own .cpp registers it with a PolicyRegistry::Entry at namespace scope, and its file
// is listed in KELVO_POLICIES (cmake/parts/game.cmake), whose objects every program links whole; nothing else names it.
class PolicyRegistry {
public:
    // Makes a policy for one match; seed starts its own random numbers, if it uses any.
    using Maker = std::unique_ptr<Policy> (*)(std::uint32_t seed);

    // Makes a policy of a family for one match from the text after the family's prefix (such as "ranged" in
    // "only:ranged"); null when that text names no member.
    using FamilyMaker = std::unique_ptr<Policy> (*)(const std::string& argument, std::uint32_t seed);

    // Registers a policy when the program starts.
    class Entry {
    public:
        Entry(const char* name, const char* summary, Maker make);
    };

    // Registers a family of policies named by a prefix and an argument, such as "only:" and a unit kind; listed under
    // the name `shape`, such as "only:KIND".
    class FamilyEntry {
    public:
        FamilyEntry(const char* prefix, const char* shape, const char* summary, FamilyMaker make);
    };

    struct Listing {
        std::string name;
        // One line for --help.
        std::string summary;
    };

    // A new policy of that name, or of the family whose prefix it starts with; null when there is none.
    static std::unique_ptr<Policy> create(const std::string& name, std::uint32_t seed);
    // Every registered policy, by name.
    static std::vector<Listing> all();
};
