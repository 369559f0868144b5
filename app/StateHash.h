#pragma once

#include <cstdint>
#include <string>

class World;

// Fingerprints of a world for recordings and replays: equal hashes mean equal states, bit for bit.
class StateHash {
public:
    // The rules state: every unit (kind, team, position, velocity, steering, hit points, target, timers), the fallen
    // units still held, every projectile, both hands' kinds and costs, mana, the mana timer, the clock, the match and
    // god-mode flags and whether a team has won. Floats enter by their bits. Poses (and the heading they set) are
    // drawing, not rules, and stay out.
    static std::uint64_t ofRules(const World& world);
    // What every match of a world is made from: the unit kinds' statistics, the number of card pictures, the card
    // costs, the height grid and its scale.
    static std::uint64_t ofSetup(const World& world);

    // 16 lower-case hexadecimal digits.
    static std::string text(std::uint64_t hash);
    // Reads text's 16 hexadecimal digits; false for anything else.
    static bool read(const std::string& text, std::uint64_t& hash);
};
