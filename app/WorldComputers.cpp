#include "app/World.h"

#include <cstdint>
#include <cstdio>

#include "app/PlayerView.h"
#include "game/ActionCode.h"
#include "game/DesignFacts.h"
#include "game/PolicyRegistry.h"

// The World's computer players: F7 and F10 switch them, and they play a team's cards in frames without a key command.

namespace {

// The policy F7 and F10 let play a team's cards.
const char* const kComputerPolicy = "computer";

}  // namespace

int World::frameCommand(int keyCode)
{
    if (keyCode == RedComputerCode)
        switchComputer(redIndex);
    else if (keyCode == BlueComputerCode)
        switchComputer(blueIndex);
    // A person's command takes the frame; the computer waits for the next.
    if (keyCode != NoCode)
        return keyCode;

    const int first = computerFirst;
    computerFirst = 1 - computerFirst;
    const int code = computerCommand(first);
    return code != NoCode ? code : computerCommand(1 - first);
}

void World::switchComputer(int teamIndex)
{
    // A computer switched on starts afresh; it draws no random numbers, so its seed is only its team's.
    if (computers[teamIndex] == nullptr)
        computers[teamIndex] = PolicyRegistry::create(kComputerPolicy, static_cast<std::uint32_t>(teamIndex));
    else
        computers[teamIndex].reset();
    std::printf("computer plays %s: %s\n", teamIndex == redIndex ? "red" : "blue",
                computers[teamIndex] != nullptr ? "on" : "off");
    std::fflush(stdout);
}

int World::computerCommand(int teamIndex)
{
    // In god mode a card key spawns its kind for nothing; the computer plays cards, so it waits.
    if (computers[teamIndex] == nullptr || godMode)
        return NoCode;
    const int team = teamIndex == redIndex ? design::redTeam : design::blueTeam;
    const int code = computers[teamIndex]->choose(PlayerView(*this, team));
    // Only that team's card keys are the computer's to press.
    const int first = team == design::redTeam ? FirstRedCardCode : FirstBlueCardCode;
    const int last = team == design::redTeam ? LastRedCardCode : LastBlueCardCode;
    return code >= first && code <= last ? code : NoCode;
}
