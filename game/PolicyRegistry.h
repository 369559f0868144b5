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

    // Registers a policy when the program starts.
    class Entry {
    public:
        Entry(const char* name, const char* summary, Maker make);
    };

    struct Listing {
        std::string name;
        // One line for --help.
        std::string summary;
    };

    // A new policy of that name, or null when there is none.
    static std::unique_ptr<Policy> create(const std::string& name, std::uint32_t seed);
    // Every registered policy, by name.
    static std::vector<Listing> all();
};
