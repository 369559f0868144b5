/*
 * Answers a policy's questions about a match by reading the world at each call, from one team's
 * side. Nothing is copied but the index list of affordable(): the other lists are references that
 * change as the world plays, so the world must outlive the view. A policy picks an index from
 * affordable() and turns it into a command with playCode().
 */
#include "app/PlayerView.h"

#include "game/DesignFacts.h"
#include "app/World.h"
#include "game/ActionCode.h"
#include "game/Card.h"

namespace {
// Gives kinds() something to refer to while the world has no templates.
const std::vector<UnitTemplate*> kNoKinds;
}  // namespace

PlayerView::PlayerView(const World& observed, int team) : world(&observed), side(team) {}

const std::vector<Card*>& PlayerView::hand() const
{
    return side == design::redTeam ? world->redHand : world->blueHand;
}

int PlayerView::mana() const
{
    return side == design::redTeam ? world->redMana : world->blueMana;
}

const std::vector<Card*>& PlayerView::otherHand() const
{
    return side == design::redTeam ? world->blueHand : world->redHand;
}

int PlayerView::otherMana() const
{
    return side == design::redTeam ? world->blueMana : world->redMana;
}

const std::vector<unit*>& PlayerView::units() const
{
    return world->units;
}

const std::vector<UnitTemplate*>& PlayerView::kinds() const
{
    return world->unitTemplates != nullptr ? *world->unitTemplates : kNoKinds;
}

bool PlayerView::matchRunning() const
{
    return world->matchRunning;
}

bool PlayerView::matchWon() const
{
    return world->winner != 0;
}

float PlayerView::time() const
{
    return world->lastFrameTime;
}

int PlayerView::playCode(int index) const
{
    const int first = side == design::redTeam ? FirstRedCardCode : FirstBlueCardCode;
    const int last = side == design::redTeam ? LastRedCardCode : LastBlueCardCode;
    // Red's keys cover four cards, so index 4 gives NoCode for red but a code for blue.
    if (index < 0 || first + index > last)
        return NoCode;
    return first + index;
}

std::vector<int> PlayerView::affordable() const
{
    std::vector<int> indices;
    const std::vector<Card*>& cards = hand();
    for (int i = 0; i < static_cast<int>(cards.size()); ++i) {
        // With 3 mana and costs 2, 5 and 3 the result is 0 and 2.
        if (cards[static_cast<std::size_t>(i)]->cost <= mana() && playCode(i) != NoCode)
            indices.push_back(i);
    }
    return indices;
}
