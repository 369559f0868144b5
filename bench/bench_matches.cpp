// Whole matches of the headless runner: matches per second per core for random against random on the shipped data,
// on one job and on two, and the resident memory over a long run in one process.
//   bench_matches [MATCHES]            the speed rows (200 matches by default)
//   bench_matches --memory [MATCHES]   resident memory every tenth of MATCHES matches (10000 by default)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <IL/il.h>

#include "bench/ProcessFigures.h"
#include "sim/MatchRunner.h"
#include "app/RulesData.h"

namespace {

double processorSeconds()
{
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

void speedRow(const MatchRunner& runner, int matches, int jobs)
{
    const double cpuBefore = processorSeconds();
    const auto start = std::chrono::steady_clock::now();
    const std::vector<MatchRunner::Result> results = runner.playMany(matches, 1, jobs, nullptr);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = processorSeconds() - cpuBefore;
    double gameSeconds = 0.0;
    for (const MatchRunner::Result& result : results)
        gameSeconds += result.seconds;
    std::printf("%6d %8d %10.2f %12.1f %14.1f %12.2f %16.1f %14.0f\n", jobs, matches, wall, matches / wall,
                matches / wall / jobs, cpu, matches / cpu, gameSeconds / static_cast<double>(matches));
}

}  // namespace

int main(int argc, char** argv)
{
    const bool memory = argc > 1 && std::string(argv[1]) == "--memory";
    const int argument = memory ? 2 : 1;
    const int matches = argc > argument ? std::atoi(argv[argument]) : (memory ? 10000 : 200);
    ilInit();
    const std::unique_ptr<RulesData> data = RulesData::load(std::string(KELVO_SOURCE_DIR) + "/data");
    MatchRunner::Settings settings;
    settings.red = "random";
    settings.blue = "random";
    const MatchRunner runner(*data, settings);

    if (memory) {
        std::printf("%8s %14s %12s\n", "matches", "resident MB", "peak MB");
        const int chunk = matches >= 10 ? matches / 10 : 1;
        for (int done = 0; done < matches; done += chunk) {
            runner.playMany(chunk, static_cast<std::uint64_t>(done + 1), 1, nullptr);
            std::printf("%8d %14.1f %12.1f\n", done + chunk, ProcessFigures::residentMegabytes(),
                        ProcessFigures::peakResidentMegabytes());
            std::fflush(stdout);
        }
        return 0;
    }

    std::printf("%6s %8s %10s %12s %14s %12s %16s %14s\n", "jobs", "matches", "wall s", "matches/s", "per job /s",
                "cpu s", "matches/cpu s", "game s/match");
    speedRow(runner, matches, 1);
    speedRow(runner, matches, 2);
    return 0;
}
