/*
 * Registers "idle", which answers NoCode without looking at the view; the registry's seed is
 * ignored.
 */
#include "policies/IdlePolicy.h"

#include "game/ActionCode.h"
#include "game/PolicyRegistry.h"

namespace {
const PolicyRegistry::Entry kRegistration("idle", "never plays a card", [](std::uint32_t) -> std::unique_ptr<Policy> {
    return std::make_unique<IdlePolicy>();
});
}  // namespace

int IdlePolicy::choose(const PlayerView&)
{
    return NoCode;
}
