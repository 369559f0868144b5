#include "audio/EventSounds.h"

#include "game/DesignFacts.h"

namespace {

// The card kinds in the unit file's order: swordsman, archer, cleric, brute.
constexpr SoundId kCardSounds[design::cardKinds] = {SoundId::CardSwordsman, SoundId::CardArcher, SoundId::CardCleric,
                                                   SoundId::CardBrute};
constexpr int kBruteKind = 3;

bool isCardKind(int kind)
{
    return kind >= 0 && kind < design::cardKinds;
}

}  // namespace

bool EventSounds::soundOf(const MatchEvent& event, SoundCue& cue)
{
    cue.where = event.where;
    cue.positional = true;
    switch (event.kind) {
    case MatchEventKind::CardPlayed:
    case MatchEventKind::Spawned:
        // A unit put down in god mode sounds as its card would.
        if (!isCardKind(event.unitKind))
            return false;
        cue.sound = kCardSounds[event.unitKind];
        return true;
    case MatchEventKind::CardDenied:
        // A refusal has no place on the field: it is heard at the player's ear.
        cue.sound = SoundId::Denied;
        cue.positional = false;
        return true;
    case MatchEventKind::Strike:
        cue.sound = event.unitKind == kBruteKind ? SoundId::BruteStrike : SoundId::Strike;
        return true;
    case MatchEventKind::Shot:
        cue.sound = SoundId::ArrowRelease;
        return true;
    case MatchEventKind::ShotHitUnit:
        cue.sound = SoundId::ArrowHitUnit;
        return true;
    case MatchEventKind::ShotHitGround:
        cue.sound = SoundId::ArrowHitGround;
        return true;
    case MatchEventKind::Heal:
        cue.sound = SoundId::Heal;
        return true;
    case MatchEventKind::Death:
        if (event.unitKind == design::ancientKind)
            return false;
        cue.sound = SoundId::Death;
        return true;
    case MatchEventKind::AncientHit:
        cue.sound = SoundId::AncientHit;
        return true;
    case MatchEventKind::AncientFell:
        cue.sound = SoundId::AncientFall;
        return true;
    case MatchEventKind::Victory:
        // The phrase that goes with the win picture plays at the listener, wherever the camera is.
        cue.sound = SoundId::Victory;
        cue.positional = false;
        return true;
    }
    return false;
}

const std::vector<SoundCue>& EventSounds::cues(const MatchEvents& events)
{
    frameCues.clear();
    for (const MatchEvent& event : events) {
        SoundCue cue;
        if (!soundOf(event, cue))
            continue;
        bool repeated = false;
        for (const SoundCue& earlier : frameCues) {
            if (earlier.sound == cue.sound && earlier.positional == cue.positional &&
                (!cue.positional || glm::distance(earlier.where, cue.where) < samePlace)) {
                repeated = true;
                break;
            }
        }
        if (!repeated)
            frameCues.push_back(cue);
    }
    return frameCues;
}
