/*
 * Turns finished match results into text: a table with intervals, a speed line and CSV rows, each
 * made in its own pass over the results with nothing kept between calls. Formatted pieces go
 * through format, which cuts off what exceeds its buffer, so the longer reports grow by appending
 * one short line at a time.
 */
#include "sim/MatchSummary.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

// The two-sided 95 % point of the standard normal distribution: 2.5 % lies beyond it on either
// side.
const double kZ = 1.959964;

const char* winnerName(int winner)
{
    return winner == 1 ? "red" : (winner == 2 ? "blue" : "none");
}

int total(const std::array<int, World::cardKinds>& counts)
{
    int sum = 0;
    for (int value : counts)
        sum += value;
    return sum;
}

}  // namespace

std::string MatchSummary::format(const char* pattern, ...)
{
    char buffer[512] = {};
    va_list arguments;
    // The arguments are read by the pattern alone, so their types must fit it exactly; this is why
    // callers pass c_str() for %s and cast 64-bit seeds to unsigned long long for %llu.
    va_start(arguments, pattern);
    std::vsnprintf(buffer, sizeof(buffer), pattern, arguments);
    va_end(arguments);
    return buffer;
}

std::string MatchSummary::stepText(double step)
{
    // Steps given as a whole fraction of a second read best that way.
    const double perSecond = 1.0 / step;
    // The tolerance absorbs the rounding of the division. A step of 1/60 gives 60 and reads "1/60
    // s"; a step of 0.03 gives 33.33 and reads "0.03 s".
    if (std::fabs(perSecond - std::round(perSecond)) < 1e-9)
        return format("1/%.0f s", perSecond);
    return format("%g s", step);
}

MatchSummary::Share MatchSummary::wilson(int hits, int count)
{
    Share share;
    // Without matches the share and both bounds stay 0, and nothing is divided by zero.
    if (count <= 0)
        return share;
    const double n = static_cast<double>(count);
    const double p = static_cast<double>(hits) / n;
    const double z2 = kZ * kZ;
    // The centre is drawn from p towards one half, more strongly the fewer matches there are. For
    // 8 hits of 10, p is 0.8, the centre about 0.717 and half about 0.227, so the interval runs
    // from 0.490 to 0.943.
    const double centre = (p + z2 / (2.0 * n)) / (1.0 + z2 / n);
    const double half = kZ * std::sqrt(p * (1.0 - p) / n + z2 / (4.0 * n * n)) / (1.0 + z2 / n);
    share.value = p;
    // With no hits centre and half are equal, and with nothing but hits they add up to 1, so
    // rounding could push a bound slightly outside 0..1.
    share.low = std::max(0.0, centre - half);
    share.high = std::min(1.0, centre + half);
    return share;
}

std::string MatchSummary::table(const std::vector<MatchRunner::Result>& results, const MatchRunner::Settings& settings,
                                std::uint64_t firstSeed, const std::vector<std::string>& kindNames)
{
    const int n = static_cast<int>(results.size());
    std::string out;
    out += format("%d matches of red %s against blue %s, seeds %llu to %llu, step %s, limit %g s\n", n,
                  settings.red.c_str(), settings.blue.c_str(), static_cast<unsigned long long>(firstSeed),
                  static_cast<unsigned long long>(firstSeed + static_cast<std::uint64_t>(n > 0 ? n - 1 : 0)),
                  stepText(settings.step).c_str(), settings.limit);
    // Everything below needs at least one match: the mean divides by n, and the shortest and
    // longest lengths are read from the ends of the list.
    if (n == 0)
        return out;

    int wins[3] = {0, 0, 0};
    std::vector<double> lengths;
    std::array<std::array<long long, World::cardKinds>, 2> played = {};
    std::array<long long, World::cardKinds> alive = {};
    long long aliveTotal = 0;
    for (const MatchRunner::Result& result : results) {
        // A winner outside 0..2 is counted as a draw, so the three counts add up to n.
        ++wins[result.winner >= 0 && result.winner <= 2 ? result.winner : 0];
        lengths.push_back(result.seconds);
        for (int side = 0; side < 2; ++side) {
            for (int kind = 0; kind < World::cardKinds; ++kind) {
                played[side][kind] += result.cardsPlayed[side][kind];
                alive[kind] += result.aliveAtEnd[side][kind];
                aliveTotal += result.aliveAtEnd[side][kind];
            }
        }
    }

    out += "\n";
    out += format("%-10s %8s %9s   %s\n", "", "matches", "share", "95 % interval");
    const char* rows[3] = {"red wins", "blue wins", "draws"};
    // Maps the printed rows to the indexes of wins, where draws come first but are shown last.
    const int order[3] = {1, 2, 0};
    for (int row = 0; row < 3; ++row) {
        const int count = wins[order[row]];
        const Share share = wilson(count, n);
        out += format("%-10s %8d %8.1f %%   %5.1f %% to %5.1f %%\n", rows[row], count, 100.0 * share.value,
                      100.0 * share.low, 100.0 * share.high);
    }

    // The median, the shortest and the longest length below all rely on this order. With 5 matches
    // the median is element 2, with 4 the mean of elements 1 and 2.
    std::sort(lengths.begin(), lengths.end());
    double sum = 0.0;
    for (double length : lengths)
        sum += length;
    const double median = n % 2 == 1
        ? lengths[static_cast<std::size_t>(n / 2)]
        : (lengths[static_cast<std::size_t>(n / 2 - 1)] + lengths[static_cast<std::size_t>(n / 2)]) / 2.0;
    out += "\n";
    out += format("match length in game seconds: mean %.1f, median %.1f, shortest %.1f, longest %.1f\n",
                  sum / static_cast<double>(n), median, lengths.front(), lengths.back());

    out += "\n";
    out += format("%-16s %12s %12s %14s\n", "card kind", "red played", "blue played", "alive at end");
    for (int kind = 0; kind < World::cardKinds; ++kind) {
        const std::string name = static_cast<std::size_t>(kind) < kindNames.size()
            ? format("%d %s", kind, kindNames[static_cast<std::size_t>(kind)].c_str())
            : format("%d", kind);
        // A kind's part of all survivors of both teams over all matches, not the part of its own
        // units that survived; it is 0 when nothing was left alive.
        const double share =
            aliveTotal > 0 ? 100.0 * static_cast<double>(alive[kind]) / static_cast<double>(aliveTotal) : 0.0;
        out += format("%-16s %12lld %12lld %12.1f %%\n", name.c_str(), played[0][kind], played[1][kind], share);
    }
    return out;
}

std::string MatchSummary::speed(const std::vector<MatchRunner::Result>& results, double wallSeconds, int jobs)
{
    double gameSeconds = 0.0;
    for (const MatchRunner::Result& result : results)
        gameSeconds += result.seconds;
    // Keeps the rates finite when the measured time is 0; the time printed at the end of the line
    // is still the one passed in.
    const double wall = wallSeconds > 0.0 ? wallSeconds : 1e-9;
    const double perSecond = static_cast<double>(results.size()) / wall;
    return format("speed: %.1f matches per second on %d jobs (%.1f per job), %.0f game seconds per wall second, "
                  "%.2f s in all\n",
                  perSecond, jobs, perSecond / static_cast<double>(jobs > 0 ? jobs : 1), gameSeconds / wall,
                  wallSeconds);
}

std::string MatchSummary::csv(const std::vector<MatchRunner::Result>& results)
{
    std::string out = "match,seed,winner,seconds,frames,red_cards,blue_cards,red_alive,blue_alive\n";
    for (const MatchRunner::Result& result : results) {
        // Cards and survivors are summed over the kinds here, so a row shows one number per side
        // for each.
        out += format("%d,%llu,%s,%.4f,%d,%d,%d,%d,%d\n", result.index, static_cast<unsigned long long>(result.seed),
                      winnerName(result.winner), result.seconds, result.frames, total(result.cardsPlayed[0]),
                      total(result.cardsPlayed[1]), total(result.aliveAtEnd[0]), total(result.aliveAtEnd[1]));
    }
    return out;
}
