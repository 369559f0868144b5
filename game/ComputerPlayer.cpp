/*
 * Picks the hand card a computer-run team plays now, or none, from one look at its mana, hand and
 * the field. A call places the living units along the line between the two ancients, sums fighting
 * worth per side, and judges from that whether the home end is threatened. Without a threat it
 * waits until enough mana is saved, then spends until no card within reach is affordable. The
 * releasing flag carries that spending from one call to the next, so an object should serve a
 * single team in a single match.
 */
#include "game/ComputerPlayer.h"

#include <cmath>
#include <cstddef>
#include <string>

#include <glm/glm.hpp>

#include "game/Card.h"
#include "game/UnitTemplate.h"
#include "game/unit.h"

namespace {

enum class Role { Front, Ranged, Healer, Other };

// Matches the kind's name exactly; any other name becomes Other, which the field sums leave out
// but which can still be played as a card.
Role roleOf(const std::string& name)
{
    if (name == "melee")
        return Role::Front;
    if (name == "ranged")
        return Role::Ranged;
    if (name == "cleric")
        return Role::Healer;
    return Role::Other;
}

// Fighting worth of a body with these hit points and this kind's damage rate (Lanchester: strength adds as square roots).
float worth(float hitPoints, const UnitTemplate& kind)
{
    // The floors keep the rate positive and the division defined for kinds with no power or no
    // cooldown. With power 10, cooldown 2 and 80 hit points the rate is 5 and the worth sqrt(400)
    // = 20.
    const float rate =
        static_cast<float>(kind.power > 1 ? kind.power : 1) / (kind.cooldown > 0.05f ? kind.cooldown : 0.05f);
    return std::sqrt(std::max(hitPoints, 0.0f) * rate);
}

glm::vec2 ground(const unit* u)
{
    const glm::vec3 p = u->position();
    return glm::vec2(p.x, p.z);
}

}  // namespace

int ComputerPlayer::choose(int team, const std::vector<Card*>& hand, int mana, const std::vector<unit*>& units,
                           const std::vector<UnitTemplate*>& kinds, int reach)
{
    const int cards = std::min(static_cast<int>(hand.size()), reach);
    int cheapest = 1 << 30;
    bool anyAffordable = false;
    for (int i = 0; i < cards; ++i) {
        const Card* card = hand[static_cast<std::size_t>(i)];
        cheapest = std::min(cheapest, card->cost);
        anyAffordable = anyAffordable || card->cost <= mana;
    }
    // An empty hand or a reach of 0 ends here too. This is the one place a wave ends, so the next
    // one has to save up again.
    if (!anyAffordable) {
        releasing = false;
        return noCard;
    }

    // Where the ancients stand, and how far along the line from ours to theirs each unit is.
    const unit* ownAncient = nullptr;
    const unit* enemyAncient = nullptr;
    for (const unit* u : units) {
        if (u->dead || u->name != "ancient")
            continue;
        if (u->team == team && ownAncient == nullptr)
            ownAncient = u;
        if (u->team != team && enemyAncient == nullptr)
            enemyAncient = u;
    }
    // A side without a living ancient falls back to the point (64, 64). If both fall back the
    // length is 0, and the fixed axis below avoids dividing by it.
    glm::vec2 home = ownAncient != nullptr ? ground(ownAncient) : glm::vec2(64.0f);
    glm::vec2 away = enemyAncient != nullptr ? ground(enemyAncient) : glm::vec2(64.0f);
    glm::vec2 axis = away - home;
    float length = glm::length(axis);
    if (length < 1.0f) {
        axis = glm::vec2(1.0f, 0.0f);
        length = 1.0f;
    } else {
        axis /= length;
    }

    float threat = 0.0f;
    float defence = 0.0f;
    float enemyFront = 0.0f;
    float enemyRanged = 0.0f;
    float enemyAll = 0.0f;
    int ownFront = 0;
    int ownRanged = 0;
    int ownHealers = 0;
    for (const unit* u : units) {
        if (u->dead || u->kind < 0 || u->kind >= static_cast<int>(kinds.size()) ||
            kinds[static_cast<std::size_t>(u->kind)] == nullptr)
            continue;
        const UnitTemplate& kind = *kinds[static_cast<std::size_t>(u->kind)];
        const Role role = roleOf(kind.name);
        if (role == Role::Other)
            continue;
        // Share of the way from home to the enemy ancient: 0 at home, 1 at theirs, negative behind
        // home. From (70, 40) to (20, 90), a unit at (45, 65) gets 0.5.
        const float along = glm::dot(ground(u) - home, axis) / length;
        const float w = role == Role::Healer ? 0.5f * worth(static_cast<float>(u->hitPoints), kind)
                                             : worth(static_cast<float>(u->hitPoints), kind);
        if (u->team == team) {
            // Own units count as defenders a little beyond the threat line, by default up to 0.5
            // against 0.35 for enemies.
            if (along < tuning.threatLine + 0.15f)
                defence += w;
            ownFront += role == Role::Front;
            ownRanged += role == Role::Ranged;
            ownHealers += role == Role::Healer;
        } else {
            if (along < tuning.threatLine)
                threat += w;
            enemyAll += w;
            if (role == Role::Front)
                enemyFront += w;
            if (role == Role::Ranged)
                enemyRanged += w;
        }
    }

    // At the default ratio a threat of 10 needs a defence of at least 12 to be held as answered.
    const bool underThreat = threat > 0.0f && defence < tuning.defendRatio * threat;
    // The flag outlives the threat: spending goes on until no card is affordable, even once the
    // enemies are gone.
    if (underThreat && tuning.allInDefence)
        releasing = true;
    if (!underThreat && !releasing) {
        if (static_cast<float>(mana) < tuning.waveMana)
            return noCard;
        releasing = true;
    }

    // The best affordable card: front-liners first, ranged behind them, healers when there is someone to heal.
    int best = noCard;
    // Lower than any real score, so the first playable card is taken; with the strict comparison
    // below, the earlier of two equal cards wins.
    float bestScore = -1e30f;
    for (int i = 0; i < cards; ++i) {
        const Card* card = hand[static_cast<std::size_t>(i)];
        if (card->cost > mana || card->kind < 0 || card->kind >= static_cast<int>(kinds.size()) ||
            kinds[static_cast<std::size_t>(card->kind)] == nullptr)
            continue;
        const UnitTemplate& kind = *kinds[static_cast<std::size_t>(card->kind)];
        const Role role = roleOf(kind.name);
        float score = worth(static_cast<float>(kind.hitPoints), kind) / static_cast<float>(card->cost);
        if (role == Role::Ranged) {
            // Ranged cards gain with the enemy's share of front-liners: 30 of 40 worth gives 1.75,
            // cut to 1.05 when no own front-liner stands. The fixed 0.3 avoids 0/0 on an empty
            // field.
            score *= 1.0f + (enemyAll > 0.0f ? enemyFront / enemyAll : 0.3f);
            if (ownFront == 0)
                score *= 0.6f;
        } else if (role == Role::Front) {
            score *= 1.0f + (enemyAll > 0.0f ? enemyRanged / enemyAll : 0.3f);
            score *= 1.2f;
        } else if (role == Role::Healer) {
            const int fighters = ownFront + ownRanged;
            // One healer per three fighters: the first is favoured from 3 fighters on, the second
            // from 6.
            score = fighters >= 3 * (ownHealers + 1) ? score * 2.0f : score * 0.2f;
        }
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}
