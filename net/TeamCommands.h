#pragma once

#include "game/ActionCode.h"
#include "game/DesignFacts.h"

// Which commands a player of a network match may give for its team: that team's four cards, and a new match after a
// win. Everything else a key gives (the other team's cards, C, Y, U, god mode) is not the network's to carry.
namespace net {

// Whether team (design::redTeam or design::blueTeam) may give code in a network match.
inline bool teamMayGive(int team, int code)
{
    if (code == NewMatchCode)
        return team == design::redTeam || team == design::blueTeam;
    if (team == design::redTeam)
        return code >= FirstRedCardCode && code <= LastRedCardCode;
    if (team == design::blueTeam)
        return code >= FirstBlueCardCode && code < FirstBlueCardCode + (LastRedCardCode - FirstRedCardCode + 1);
    return false;
}

// A card key's command for the player's own team: keys 1 to 4 and keypad 1 to 4 both play that team's card of the
// same place; NoCode for any other key.
inline int ownCardCommand(int team, int keyCode)
{
    const int cards = LastRedCardCode - FirstRedCardCode + 1;
    int index = -1;
    if (keyCode >= FirstRedCardCode && keyCode < FirstRedCardCode + cards)
        index = keyCode - FirstRedCardCode;
    else if (keyCode >= FirstBlueCardCode && keyCode < FirstBlueCardCode + cards)
        index = keyCode - FirstBlueCardCode;
    if (index < 0)
        return NoCode;
    return (team == design::redTeam ? FirstRedCardCode : FirstBlueCardCode) + index;
}

}  // namespace net
