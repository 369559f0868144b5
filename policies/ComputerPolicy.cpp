#include "policies/ComputerPolicy.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "game/ActionCode.h"
#include "game/Card.h"
#include "app/PlayerView.h"
#include "game/PolicyRegistry.h"
#include "game/UnitTemplate.h"
#include "game/unit.h"

namespace {

const PolicyRegistry::Entry
    registration("computer", "the game's computer opponent: defends, gathers mana and sends waves",
                 [](std::uint32_t) -> std::unique_ptr<Policy> { return std::make_unique<ComputerPolicy>(); });

// What a unit kind does in a fight, by its name; the ancient and unknown kinds do nothing.
enum class Role { Front, Ranged, Healer, None };

Role roleOf(const UnitTemplate& kind)
{
    if (kind.name == "melee")
        return Role::Front;
    if (kind.name == "ranged")
        return Role::Ranged;
    if (kind.name == "cleric")
        return Role::Healer;
    return Role::None;
}

// The order in which a wave sends the roles: front-liners ahead, healers last.
int waveRank(Role role)
{
    return role == Role::Front ? 0 : (role == Role::Ranged ? 1 : 2);
}

const UnitTemplate* kindAt(const PlayerView& view, int index)
{
    const std::vector<UnitTemplate*>& kinds = view.kinds();
    if (index < 0 || index >= static_cast<int>(kinds.size()))
        return nullptr;
    return kinds[static_cast<std::size_t>(index)];
}

// The kind of the card in the hand's slot `slot` when it can be played now (a key reaches it and the mana covers it);
// null otherwise.
const UnitTemplate* playableKind(const PlayerView& view, int slot)
{
    const Card* card = view.hand()[static_cast<std::size_t>(slot)];
    if (view.playCode(slot) == NoCode || card->cost > view.mana())
        return nullptr;
    return kindAt(view, card->kind);
}

// Fighting worth of a body: hit points times damage per second, as a square root, since by Lanchester's square law
// the strength of a group grows with the square of its summed worths.
float worth(float hitPoints, const UnitTemplate& kind)
{
    const float rate = static_cast<float>(std::max(kind.power, 1)) / std::max(kind.cooldown, 0.05f);
    return std::sqrt(std::max(hitPoints, 0.0f) * rate);
}

// The ground speed at which a unit's steady drive and its drag balance: v^3 = 2 * acceleration.
float speedOf(const UnitTemplate& kind)
{
    return std::cbrt(2.0f * std::max(kind.acceleration, 0.01f));
}

glm::vec2 ground(const unit& fighter)
{
    const glm::vec3 at = fighter.position();
    return glm::vec2(at.x, at.z);
}

}  // namespace

int ComputerPolicy::choose(const PlayerView& view)
{
    const std::vector<Card*>& hand = view.hand();
    bool affordable = false;
    for (int i = 0; i < static_cast<int>(hand.size()) && !affordable; ++i)
        affordable = view.playCode(i) != NoCode && hand[static_cast<std::size_t>(i)]->cost <= view.mana();
    if (!affordable) {
        // A wave ends when its mana runs short.
        releasing = false;
        return NoCode;
    }

    const Sight sight = look(view);
    if (sight.threat > 0.0f && sight.guard < tuning.guardRatio * sight.threat) {
        const int card = defender(view, sight);
        return card < 0 ? NoCode : view.playCode(card);
    }
    if (!releasing) {
        const float mana = static_cast<float>(view.mana());
        const bool overwhelming = mana >= tuning.earlyWaveMana &&
            sight.ownArmy + purse(view, true) >= tuning.earlyWaveRatio * (sight.enemyArmy + purse(view, false));
        if (mana < tuning.waveMana && !overwhelming)
            return NoCode;
        startWave(view);
    }
    const int card = waveCard(view, sight);
    return card < 0 ? NoCode : view.playCode(card);
}

ComputerPolicy::Sight ComputerPolicy::look(const PlayerView& view) const
{
    const int team = view.team();
    // The ancients: the first of each team in the list, as the win check finds them.
    const unit* ownAncient = nullptr;
    const unit* enemyAncient = nullptr;
    for (const unit* fighter : view.units()) {
        if (fighter->dead || fighter->name != "ancient")
            continue;
        if (fighter->team == team && ownAncient == nullptr)
            ownAncient = fighter;
        else if (fighter->team != team && enemyAncient == nullptr)
            enemyAncient = fighter;
    }
    // Without an ancient nothing is near home.
    const glm::vec2 home = ownAncient != nullptr ? ground(*ownAncient) : glm::vec2(1e9f);

    Sight sight;
    for (const unit* fighter : view.units()) {
        const UnitTemplate* kind = kindAt(view, fighter->kind);
        if (fighter->dead || kind == nullptr)
            continue;
        const Role role = roleOf(*kind);
        if (role == Role::None)
            continue;
        const float weight =
            (role == Role::Healer ? tuning.healerShare : 1.0f) * worth(static_cast<float>(fighter->hitPoints), *kind);
        const float fromHome = glm::length(ground(*fighter) - home);
        if (fighter->team == team) {
            sight.ownArmy += weight;
            if (fromHome < tuning.guardRadius)
                sight.guard += weight;
            if (role == Role::Healer)
                ++sight.ownHealers;
            else
                ++sight.ownFighters;
        } else {
            sight.enemyArmy += weight;
            if (fromHome < tuning.threatRadius)
                sight.threat += weight;
            if (role == Role::Front)
                sight.enemyFront += weight;
            else if (role == Role::Ranged)
                sight.enemyRanged += weight;
        }
    }
    return sight;
}

float ComputerPolicy::score(const UnitTemplate& kind, int cost, const Sight& sight) const
{
    const float perMana = worth(static_cast<float>(kind.hitPoints), kind) / static_cast<float>(std::max(cost, 1));
    // Without enemies on the field the mix is taken as a third of each.
    const float frontShare = sight.enemyArmy > 0.0f ? sight.enemyFront / sight.enemyArmy : 0.3f;
    const float rangedShare = sight.enemyArmy > 0.0f ? sight.enemyRanged / sight.enemyArmy : 0.3f;
    switch (roleOf(kind)) {
    case Role::Front:
        return perMana * tuning.frontBias * (1.0f + rangedShare);
    case Role::Ranged:
        return perMana * tuning.rangedBias * (1.0f + frontShare);
    case Role::Healer: {
        const bool followed = static_cast<float>(sight.ownFighters) >=
            tuning.fightersPerHealer * static_cast<float>(sight.ownHealers + 1);
        return perMana * tuning.healerBias * (followed ? 3.0f : 1.0f);
    }
    case Role::None:
        break;
    }
    return 0.0f;
}

int ComputerPolicy::defender(const PlayerView& view, const Sight& sight) const
{
    const std::vector<Card*>& hand = view.hand();
    // A healer defends nothing: while a fighter is in reach the defence waits for its mana.
    bool fighterInReach = false;
    for (int i = 0; i < static_cast<int>(hand.size()); ++i) {
        const UnitTemplate* kind = kindAt(view, hand[static_cast<std::size_t>(i)]->kind);
        if (view.playCode(i) != NoCode && kind != nullptr && roleOf(*kind) != Role::Healer &&
            roleOf(*kind) != Role::None)
            fighterInReach = true;
    }
    return bestPlayable(view, sight, [fighterInReach](const UnitTemplate& kind) {
        return !(roleOf(kind) == Role::Healer && fighterInReach);
    });
}

int ComputerPolicy::waveCard(const PlayerView& view, const Sight& sight) const
{
    const std::vector<Card*>& hand = view.hand();
    // Roles go out in order: no ranged unit while a front-liner is still to go, no healer while a fighter is.
    int rank = -1;
    for (int i = 0; i < static_cast<int>(hand.size()); ++i) {
        const UnitTemplate* kind = playableKind(view, i);
        if (kind != nullptr && (rank < 0 || waveRank(roleOf(*kind)) < rank))
            rank = waveRank(roleOf(*kind));
    }
    return bestPlayable(view, sight, [this, &view, rank](const UnitTemplate& kind) {
        if (waveRank(roleOf(kind)) != rank)
            return false;
        // A faster kind waits until the slower ones have the lead it would make up on the way.
        const float hold = tuning.approach * (1.0f / waveSlowest - 1.0f / speedOf(kind));
        return !(view.time() - waveStart < hold);
    });
}

int ComputerPolicy::bestPlayable(const PlayerView& view, const Sight& sight,
                                 const std::function<bool(const UnitTemplate&)>& eligible) const
{
    const std::vector<Card*>& hand = view.hand();
    int best = -1;
    float bestScore = 0.0f;
    for (int i = 0; i < static_cast<int>(hand.size()); ++i) {
        const UnitTemplate* kind = playableKind(view, i);
        if (kind == nullptr || !eligible(*kind))
            continue;
        const float value = score(*kind, hand[static_cast<std::size_t>(i)]->cost, sight);
        if (best < 0 || value > bestScore) {
            best = i;
            bestScore = value;
        }
    }
    return best;
}

float ComputerPolicy::purse(const PlayerView& view, bool own) const
{
    const std::vector<Card*>& hand = own ? view.hand() : view.otherHand();
    int left = own ? view.mana() : view.otherMana();
    float total = 0.0f;
    for (int i = 0; i < static_cast<int>(hand.size()); ++i) {
        const Card* card = hand[static_cast<std::size_t>(i)];
        const UnitTemplate* kind = kindAt(view, card->kind);
        // The other team's keys reach at least four cards; its hand is read as far as its mana goes.
        if ((own && view.playCode(i) == NoCode) || card->cost > left || kind == nullptr || roleOf(*kind) == Role::None)
            continue;
        left -= card->cost;
        total += (roleOf(*kind) == Role::Healer ? tuning.healerShare : 1.0f) *
            worth(static_cast<float>(kind->hitPoints), *kind);
    }
    return total;
}

void ComputerPolicy::startWave(const PlayerView& view)
{
    releasing = true;
    waveStart = view.time();
    // The slowest fighter the mana covers now sets the wave's pace; healers follow whom they follow.
    waveSlowest = 0.0f;
    const std::vector<Card*>& hand = view.hand();
    for (int i = 0; i < static_cast<int>(hand.size()); ++i) {
        const UnitTemplate* kind = playableKind(view, i);
        if (kind == nullptr || roleOf(*kind) == Role::Healer || roleOf(*kind) == Role::None)
            continue;
        const float speed = speedOf(*kind);
        if (waveSlowest == 0.0f || speed < waveSlowest)
            waveSlowest = speed;
    }
    // A wave of healers alone has no pace to keep.
    if (waveSlowest == 0.0f)
        waveSlowest = 1e9f;
}
