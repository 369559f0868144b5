#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/MatchRunner.h"

class RulesData;

// The balance of the card kinds: every kind against every other, each side playing only its own kind's cards
// ("only:KIND" with its hand dealt only that kind, so that it never runs out of cards to play), the same number of
// matches with either kind as red.
class KindMatrix {
public:
    // A kind that wins this share of its matches against every other kind, or loses it against every other, is out
    // of balance.
    static constexpr double imbalance = 0.75;

    int kinds = 0;
    // Matches per pair of kinds, and the first seed of each half.
    int matches = 0;
    std::uint64_t firstSeed = 1;
    // wins[row][column]: matches the row's kind won against the column's; draws[row][column] the others not lost.
    std::vector<std::vector<int>> wins;
    std::vector<std::vector<int>> draws;
    // cardsPlayed[row][column]: cards the row's kind played in all its matches against the column's.
    std::vector<std::vector<int>> cardsPlayed;

    // Plays `matches` matches for every pair of the card kinds: the first half (rounded up) with the lower kind as red,
    // the rest with it as blue, both halves from firstSeed. Progress gets the matches finished so far, of all pairs.
    static KindMatrix play(const RulesData& data, const MatchRunner::Settings& settings, int kinds, int matches,
                           std::uint64_t firstSeed, int jobs, const MatchRunner::Progress& progress);

    // Kinds that win more than `imbalance` against every other kind, and kinds that lose more than it against every
    // other kind.
    std::vector<int> overpowered() const;
    std::vector<int> underpowered() const;

    // The tables of win shares, draw shares and cards played per match, and a line on the balance. kindNames names the kinds by index.
    std::string table(const MatchRunner::Settings& settings, const std::vector<std::string>& kindNames) const;

    double share(int row, int column) const;
};
