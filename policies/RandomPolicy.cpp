/*
 * Registers "random" and draws among the affordable cards with the policy's own generator, so its
 * draws depend on the seed it was made with.
 */
#include "policies/RandomPolicy.h"

#include "game/ActionCode.h"
#include "app/PlayerView.h"
#include "game/PolicyRegistry.h"

namespace {
const PolicyRegistry::Entry kRegistration("random", "plays a random card whenever one is affordable",
                                         [](std::uint32_t seed) -> std::unique_ptr<Policy> {
                                             return std::make_unique<RandomPolicy>(seed);
                                         });
}  // namespace

int RandomPolicy::choose(const PlayerView& view)
{
    const std::vector<int> cards = view.affordable();
    // Leaving before the draw keeps the generator where it was and spares it a range of 0.
    if (cards.empty())
        return NoCode;
    return view.playCode(cards[static_cast<std::size_t>(random.below(static_cast<int>(cards.size())))]);
}
