/*
 * Registers "greedy" and finds its card in one pass over the affordable hand indices, then has the
 * view turn the winner into a play code.
 */
#include "policies/GreedyPolicy.h"

#include "game/ActionCode.h"
#include "game/Card.h"
#include "app/PlayerView.h"
#include "game/PolicyRegistry.h"

namespace {
const PolicyRegistry::Entry kRegistration("greedy", "always plays the most expensive affordable card",
                                         [](std::uint32_t) -> std::unique_ptr<Policy> {
                                             return std::make_unique<GreedyPolicy>();
                                         });
}  // namespace

int GreedyPolicy::choose(const PlayerView& view)
{
    int best = -1;
    int bestCost = -1;
    for (int index : view.affordable()) {
        const int cost = view.hand()[static_cast<std::size_t>(index)]->cost;
        // Strictly greater, so the earlier of equals stays: costs 3, 5, 5 pick the second card.
        if (cost > bestCost) {
            best = index;
            bestCost = cost;
        }
    }
    return best < 0 ? NoCode : view.playCode(best);
}
