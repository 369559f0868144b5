#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/MatchRunner.h"

// The runner's report of a batch of matches: the table for people and the CSV rows for tools.
class MatchSummary {
public:
    // A share and its 95 % Wilson score interval, all in 0..1.
    struct Share {
        double value = 0.0;
        double low = 0.0;
        double high = 0.0;
    };

    static Share wilson(int hits, int total);

    // The table: wins of red and blue and draws with 95 % intervals, mean and median match length, cards played and
    // the share of units alive at the end by kind. kindNames names the card kinds (fewer names show their index).
    static std::string table(const std::vector<MatchRunner::Result>& results, const MatchRunner::Settings& settings,
                             std::uint64_t firstSeed, const std::vector<std::string>& kindNames);
    // The speed lines: matches per second (and per job) and game seconds per wall second.
    static std::string speed(const std::vector<MatchRunner::Result>& results, double wallSeconds, int jobs);
    // A header line and one row per match, in match order: match,seed,winner,seconds,frames,red_cards,blue_cards,
    // red_alive,blue_alive; winner is red, blue or none. Nothing in it depends on timing or threads.
    static std::string csv(const std::vector<MatchRunner::Result>& results);

    // printf into a string (up to 511 characters), and a frame step as the tables show it ("1/60 s", "0.02 s").
    static std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
    static std::string stepText(double step);
};
