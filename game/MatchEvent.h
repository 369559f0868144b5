#pragma once

#include <vector>

#include <glm/glm.hpp>

// Something that happened in a frame of a match, for front ends that count, show or sound it.
// The rules fill World::events during a frame (cleared at the frame's start), in the order things happened.
enum class MatchEventKind : int {
    // A card was played: `kind` is the unit kind spawned, `where` its spawn place.
    CardPlayed,
    // A card key was pressed but the team's mana was short: `kind` is the card's unit kind; `where` is zero.
    CardDenied,
    // A melee unit struck its target: `kind` is the striker's unit kind, `where` the target's place.
    Strike,
    // A ranged unit released a shot: `where` is the launch point.
    Shot,
    // A shot hit a unit: `where` is the shot's place.
    ShotHitUnit,
    // A shot ran out of flight or fell to the ground without hitting anyone.
    ShotHitGround,
    // A cleric healed a friend: `where` is the friend's place.
    Heal,
    // A unit's hit points reached zero: `kind` is its unit kind.
    Death,
    // An ancient lost hit points and still stands.
    AncientHit,
    // An ancient fell.
    AncientFell,
    // A team won: `team` is the winner; the win picture appears this frame.
    Victory,
    // A unit was put on the field without a card (god mode): `kind` is its unit kind, `where` its spawn place.
    Spawned,
};

struct MatchEvent {
    MatchEventKind kind = MatchEventKind::CardPlayed;
    // 1 red, 2 blue: the team of the unit (or card) that acted, or the winner for Victory.
    int team = 0;
    // Unit kind index into the unit templates, -1 where it is not known or does not apply.
    int unitKind = -1;
    glm::vec3 where = glm::vec3(0.0f);
};

using MatchEvents = std::vector<MatchEvent>;

// Whether these events (one step's) hold a win: an ancient fell and the other team won.
inline bool decidedIn(const MatchEvents& events)
{
    for (const MatchEvent& event : events) {
        if (event.kind == MatchEventKind::Victory)
            return true;
    }
    return false;
}

// The team these events (one step's) name as the winner: 1 red or 2 blue; 0 when no team won in them, and 0 as well
// when both ancients fell in the same step and both teams' wins are there.
inline int winnerIn(const MatchEvents& events)
{
    int winner = 0;
    for (const MatchEvent& event : events) {
        if (event.kind != MatchEventKind::Victory)
            continue;
        if (winner != 0 && winner != event.team)
            return 0;
        winner = event.team;
    }
    return winner;
}
