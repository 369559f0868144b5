/*
 * Collects command delays and round lengths over a period and formats them as one line. carried
 * only notes when a command's time began; roundDone turns those notes into delays once the sending
 * time is known. line reports the period, then calls start to empty the histograms and take the
 * present usage as the new baseline.
 */
#include "server/ServerFigures.h"

#include <cstdio>

namespace {

const double kMebibyte = 1024.0 * 1024.0;

}  // namespace

void ServerFigures::start(double now, const Usage& usage)
{
    periodStart = now;
    atStart = usage;
    held.clear();
    rounds.clear();
    longestRound = 0.0;
}

void ServerFigures::carried(double since)
{
    pending.push_back(since);
}

void ServerFigures::roundDone(double began, double now)
{
    // Commands of one round share its end: begun at 2.000 and 2.010, sent at 2.015, they count 15
    // and 5 ms.
    for (double since : pending)
        held.add(now - since);
    pending.clear();
    rounds.add(now - began);
    if (now - began > longestRound)
        longestRound = now - began;
}

std::string ServerFigures::line(double now, const Usage& usage)
{
    const double seconds = now - periodStart;
    // Processor time going from 3.0 to 4.5 s over 10 s gives 1.5 * 10 = 15 %; a period of no
    // length gives 0 instead of a division by zero.
    const double share = seconds > 0.0 ? 100.0 / seconds : 0.0;
    char text[320] = {};
    std::snprintf(text, sizeof text,
                  "figures: %zu matches, %zu watchers, processor %.1f %% (worlds %.1f %%), resident %.1f MiB, heap "
                  "%.1f MiB, %llu commands held p50 %.1f ms p99 %.1f ms, %llu rounds p99 %.1f ms longest %.1f ms",
                  usage.matches, usage.watchers, (usage.processorSeconds - atStart.processorSeconds) * share,
                  (usage.worldSeconds - atStart.worldSeconds) * share,
                  static_cast<double>(usage.residentBytes) / kMebibyte, static_cast<double>(usage.heapBytes) / kMebibyte,
                  static_cast<unsigned long long>(held.count()), held.percentileMilliseconds(0.5),
                  held.percentileMilliseconds(0.99), static_cast<unsigned long long>(rounds.count()),
                  rounds.percentileMilliseconds(0.99), longestRound * 1000.0);
    // Only after the text is made, since start clears what it reads.
    start(now, usage);
    return text;
}
