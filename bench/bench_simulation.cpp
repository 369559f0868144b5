// Cost of the game steps of one frame (target selection, attacks, projectiles, removal, movement, poses)
// for armies of 10 to 3000 units of mixed kinds in a fight, without GL.
// Run: bench_simulation (any working directory; the unit kinds and the height map come from the source tree).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <IL/il.h>

#include "app/ScreenSize.h"
#include "app/World.h"
#include "bench/BattleScene.h"
#include "game/UnitTemplate.h"

namespace {

const float kFrame = 1.0f / 60.0f;
// Frames stepped before timing starts: the armies close in and the first blows fall.
const int kWarmUpFrames = 30;
// Frames timed per iteration: half a second of fighting.
const int kTimedFrames = 30;
const unsigned kSeed = 20240601u;

struct Fixture {
    ScreenSize screen = ScreenSize(1280, 720);
    std::vector<UnitTemplate*> kinds;
    HeightGrid::Table heights;
    bool ready = false;
};

Fixture& fixture()
{
    static Fixture shared;
    if (!shared.ready) {
        ilInit();
        shared.kinds = BattleScene::kindsWithoutGraphics(std::string(KELVO_SOURCE_DIR) + "/data/base/unitconfig.txt");
        shared.heights = HeightGrid::read(std::string(KELVO_SOURCE_DIR) + "/data/base/Heightmap.bmp");
        shared.ready = true;
    }
    return shared;
}

// One frame's game steps for a fight of state.range(0) units; with state.range(1) set, every unit is measured against
// the whole list (the plain scan) instead of through the spatial indexes.
void FightFrame(benchmark::State& state)
{
    Fixture& shared = fixture();
    if (static_cast<int>(shared.kinds.size()) <= World::ancientKind) {
        state.SkipWithError("data/base/unitconfig.txt has fewer than five unit kinds");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    size_t unitsLeft = 0;
    size_t shotsInFlight = 0;
    for (auto _ : state) {
        state.PauseTiming();
        World* world = new World(&shared.screen, World::NoLoading{});
        world->heightGrid = shared.heights;
        world->matchRunning = true;
        world->plainScan = state.range(1) != 0;
        BattleScene::deploy(*world, shared.kinds, count, kSeed);
        for (int frame = 0; frame < kWarmUpFrames; ++frame)
            world->advance(kFrame);
        state.ResumeTiming();

        for (int frame = 0; frame < kTimedFrames; ++frame)
            world->advance(kFrame);

        state.PauseTiming();
        unitsLeft = world->units.size();
        shotsInFlight = world->projectiles.size();
        BattleScene::clear(*world);
        delete world;
        state.ResumeTiming();
    }
    const double frames = static_cast<double>(kTimedFrames);
    state.counters["frame"] =
        benchmark::Counter(frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["unit"] =
        benchmark::Counter(frames * count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["units_left"] = static_cast<double>(unitsLeft);
    state.counters["shots"] = static_cast<double>(shotsInFlight);
}
BENCHMARK(FightFrame)
    ->ArgNames({"units", "plain"})
    ->ArgsProduct({{10, 100, 1000, 3000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
