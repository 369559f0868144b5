/*
 * Boils a world down to a 64-bit number and turns that number into text and back. ofRules and
 * ofSetup feed one field after another into a single Hasher, so the order of the calls is part of
 * the result: moving, adding or dropping a field gives hashes that no longer match those stored
 * earlier. List sizes go in ahead of their elements, which keeps neighbouring lists from running
 * into each other.
 */
#include "app/StateHash.h"

#include <cstdio>
#include <cstring>

#include "app/World.h"
#include "game/Card.h"
#include "game/UnitTemplate.h"
#include "game/projectile.h"
#include "game/unit.h"

namespace {

// 64-bit FNV-1a over the bytes of each value in turn.
class Hasher {
public:
    // The multiplication is meant to overflow: unsigned arithmetic wraps modulo 2^64.
    void bytes(const void* data, std::size_t size)
    {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            value ^= p[i];
            value *= 0x100000001b3ULL;
        }
    }
    // Widening to eight bytes makes the hash independent of the field's own integer type. The
    // bytes enter in the machine's order, so hashes compare only between machines of the same byte
    // order.
    void integer(std::int64_t v) { bytes(&v, sizeof(v)); }
    // Compares by representation, not by value: 1.0f enters as 0x3f800000, and 0.0f and -0.0f hash
    // differently although they are equal as numbers.
    void real(float v)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof(bits));
        integer(bits);
    }
    void vec(glm::vec2 v)
    {
        real(v.x);
        real(v.y);
    }
    void vec(glm::vec3 v)
    {
        real(v.x);
        real(v.y);
        real(v.z);
    }
    // With the length first, "ab" then "c" does not hash like "a" then "bc".
    void text(const std::string& s)
    {
        integer(static_cast<std::int64_t>(s.size()));
        bytes(s.data(), s.size());
    }

    std::uint64_t value = 0xcbf29ce484222325ULL;
};

// A target as a place in the lists: its index among the live units, or among the fallen ones after them; -1 for none.
std::int64_t targetIndex(const World& world, const unit* target)
{
    // The pointer's own value would differ from run to run, so the place in the lists stands in
    // for it. The target is only compared here, never dereferenced.
    if (target == nullptr)
        return -1;
    for (std::size_t i = 0; i < world.units.size(); ++i) {
        if (world.units[i] == target)
            return static_cast<std::int64_t>(i);
    }
    for (std::size_t i = 0; i < world.graveyard.size(); ++i) {
        // With 3 live units, the second fallen one gives 3 + 1 = 4, so live and fallen places
        // never overlap.
        if (world.graveyard[i] == target)
            return static_cast<std::int64_t>(world.units.size() + i);
    }
    // A target found in neither list stays distinct from having no target, which is -1.
    return -2;
}

void hashHand(Hasher& hasher, const std::vector<Card*>& hand)
{
    hasher.integer(static_cast<std::int64_t>(hand.size()));
    for (const Card* card : hand) {
        hasher.integer(card->kind);
        hasher.integer(card->cost);
    }
}

}  // namespace

std::uint64_t StateHash::ofRules(const World& world)
{
    Hasher hasher;
    hasher.integer(static_cast<std::int64_t>(world.units.size()));
    for (const unit* fighter : world.units) {
        hasher.integer(fighter->kind);
        hasher.text(fighter->name);
        hasher.integer(fighter->team);
        hasher.vec(fighter->position());
        hasher.vec(fighter->velocity);
        hasher.vec(fighter->steering);
        hasher.integer(fighter->hitPoints);
        hasher.integer(fighter->maxHitPoints);
        hasher.integer(fighter->dead ? 1 : 0);
        hasher.real(fighter->sinceAction);
        hasher.real(fighter->targetDistance);
        hasher.integer(targetIndex(world, fighter->target));
    }
    // Of the fallen only the number enters here; which one a live unit still targets is covered by
    // targetIndex.
    hasher.integer(static_cast<std::int64_t>(world.graveyard.size()));
    hasher.integer(static_cast<std::int64_t>(world.projectiles.size()));
    for (const projectile* shot : world.projectiles) {
        hasher.integer(shot->team);
        hasher.integer(shot->power);
        hasher.vec(shot->position());
        hasher.vec(shot->velocity);
        hasher.real(shot->age);
        hasher.integer(shot->finished ? 1 : 0);
    }
    hashHand(hasher, world.redHand);
    hashHand(hasher, world.blueHand);
    hasher.integer(world.redMana);
    hasher.integer(world.blueMana);
    hasher.real(world.manaTimer);
    hasher.real(world.lastFrameTime);
    hasher.integer(world.matchRunning ? 1 : 0);
    hasher.integer(world.godMode ? 1 : 0);
    hasher.integer(world.winner != 0 ? 1 : 0);
    return hasher.value;
}

std::uint64_t StateHash::ofSetup(const World& world)
{
    Hasher hasher;
    hasher.integer(world.templateCount());
    if (world.unitTemplates != nullptr) {
        for (const UnitTemplate* kind : *world.unitTemplates) {
            // An empty place is marked with -1, so a missing kind still counts at its position.
            if (kind == nullptr) {
                hasher.integer(-1);
                continue;
            }
            hasher.text(kind->name);
            hasher.integer(kind->hitPoints);
            hasher.real(kind->acceleration);
            hasher.integer(kind->power);
            hasher.real(kind->range);
            hasher.real(kind->cooldown);
            hasher.integer(kind->projectileTag);
            hasher.integer(kind->mass);
            hasher.real(kind->radius);
        }
    }
    hasher.integer(static_cast<std::int64_t>(world.cardTextures.size()));
    hasher.integer(static_cast<std::int64_t>(world.cardCosts.size()));
    for (int cost : world.cardCosts)
        hasher.integer(cost);
    hasher.real(world.gridScale);
    hasher.integer(static_cast<std::int64_t>(world.heightGrid.size()));
    // The size of each row goes in too, so a 2 by 3 grid and a 3 by 2 grid with the same heights
    // differ.
    for (const std::vector<float>& row : world.heightGrid) {
        hasher.integer(static_cast<std::int64_t>(row.size()));
        for (float height : row)
            hasher.real(height);
    }
    return hasher.value;
}

std::string StateHash::text(std::uint64_t hash)
{
    // Room for 16 digits and the terminating zero; small values are padded, so 255 becomes
    // 00000000000000ff.
    char buffer[17] = {};
    std::snprintf(buffer, sizeof(buffer), "%016llx", static_cast<unsigned long long>(hash));
    return std::string(buffer);
}

bool StateHash::read(const std::string& text, std::uint64_t& hash)
{
    // Sixteen digits fill 64 bits exactly, so the sum below cannot overflow. On failure hash is
    // left untouched.
    if (text.size() != 16)
        return false;
    std::uint64_t value = 0;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return false;
        // Each digit shifts the earlier ones up by four bits: "1f" at the end of a run of zeros
        // gives 1 * 16 + 15 = 31.
        value = value * 16 + static_cast<std::uint64_t>(digit);
    }
    hash = value;
    return true;
}
