/*
 * Keeps two name-sorted tables, one of single policies and one of prefix families, which static
 * Entry and FamilyEntry objects fill during start-up. Creating a policy looks for the exact name
 * first and only then tries the prefixes.
 */
#include "game/PolicyRegistry.h"

#include <map>

namespace {

struct Registered {
    std::string summary;
    PolicyRegistry::Maker make = nullptr;
};

struct Family {
    std::string shape;
    std::string summary;
    PolicyRegistry::FamilyMaker make = nullptr;
};

// Built on first use, so that entries made while other files start up find them ready.
std::map<std::string, Registered>& table()
{
    static std::map<std::string, Registered> policies;
    return policies;
}

// Families by prefix.
std::map<std::string, Family>& families()
{
    static std::map<std::string, Family> prefixes;
    return prefixes;
}

}  // namespace

PolicyRegistry::Entry::Entry(const char* name, const char* summary, Maker make)
{
    // A second entry under the same name replaces the first.
    table()[name] = Registered{summary, make};
}

PolicyRegistry::FamilyEntry::FamilyEntry(const char* prefix, const char* shape, const char* summary, FamilyMaker make)
{
    families()[prefix] = Family{shape, summary, make};
}

std::unique_ptr<Policy> PolicyRegistry::create(const std::string& name, std::uint32_t seed)
{
    const auto found = table().find(name);
    if (found != table().end())
        return found->second.make != nullptr ? found->second.make(seed) : nullptr;
    for (const auto& family : families()) {
        // The name must be longer than the prefix, so a bare "only:" matches nothing, while
        // "only:ranged" passes "ranged" on. The first matching prefix in sorted order decides,
        // even if its maker returns null.
        if (name.size() > family.first.size() && name.compare(0, family.first.size(), family.first) == 0)
            return family.second.make != nullptr ? family.second.make(name.substr(family.first.size()), seed) : nullptr;
    }
    return nullptr;
}

std::vector<PolicyRegistry::Listing> PolicyRegistry::all()
{
    std::vector<Listing> listings;
    // Single policies come first, then families in order of prefix, not of the shape shown.
    for (const auto& entry : table())
        listings.push_back(Listing{entry.first, entry.second.summary});
    for (const auto& family : families())
        listings.push_back(Listing{family.second.shape, family.second.summary});
    return listings;
}
