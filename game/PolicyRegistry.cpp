#include "game/PolicyRegistry.h"

#include <map>

namespace {

struct Registered {
    std::string summary;
    PolicyRegistry::Maker make = nullptr;
};

// Built on first use, so that entries made while other files start up find it ready.
std::map<std::string, Registered>& table()
{
    static std::map<std::string, Registered> policies;
    return policies;
}

}  // namespace

PolicyRegistry::Entry::Entry(const char* name, const char* summary, Maker make)
{
    table()[name] = Registered{summary, make};
}

std::unique_ptr<Policy> PolicyRegistry::create(const std::string& name, std::uint32_t seed)
{
    const auto found = table().find(name);
    if (found == table().end() || found->second.make == nullptr)
        return nullptr;
    return found->second.make(seed);
}

std::vector<PolicyRegistry::Listing> PolicyRegistry::all()
{
    std::vector<Listing> listings;
    for (const auto& entry : table())
        listings.push_back(Listing{entry.first, entry.second.summary});
    return listings;
}
