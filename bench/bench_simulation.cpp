// Cost of the game steps of one frame (target selection, attacks, projectiles, removal, movement, poses)
// for armies of 10 to 3000 units of mixed kinds in a fight, without GL; and the cost of one decision of the computer
// opponent with 20 to 1000 units on the field.
// Run: bench_simulation (any working directory; the unit kinds, the data and the height map come from the source tree).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <IL/il.h>

#include "base/ScreenSize.h"
#include "game/DesignFacts.h"
#include "app/World.h"
#include "bench/BattleScene.h"
#include "game/ActionCode.h"
#include "app/PlayerView.h"
#include "game/Policy.h"
#include "game/PolicyRegistry.h"
#include "game/UnitTemplate.h"
#include "app/RulesData.h"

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

// One choice of the "computer" policy for red, with state.range(0) units fighting on the field (the ancients among
// them) and mana for any card, so that it weighs its whole hand every time.
void ComputerDecision(benchmark::State& state)
{
    Fixture& shared = fixture();
    const std::unique_ptr<RulesData> data = RulesData::load(std::string(KELVO_SOURCE_DIR) + "/data");
    World world(&shared.screen, World::NoLoading{});
    data->prepare(world);
    world.announcesWins = false;
    world.scriptedFrame(0.0f, StartCode);
    if (world.unitTemplates == nullptr || static_cast<int>(world.unitTemplates->size()) <= World::ancientKind ||
        world.redHand.empty()) {
        state.SkipWithError("the shipped data lets no match start");
        world.releaseAll();
        return;
    }
    BattleScene::clear(world);
    BattleScene::deploy(world, *world.unitTemplates, static_cast<int>(state.range(0)), kSeed);
    std::unique_ptr<Policy> computer = PolicyRegistry::create("computer", 1);
    int played = 0;
    for (auto _ : state) {
        world.redMana = world.maxMana;
        const int code = computer->choose(PlayerView(world, design::redTeam));
        played += code != NoCode ? 1 : 0;
        benchmark::DoNotOptimize(code);
    }
    state.counters["plays"] = static_cast<double>(played) / static_cast<double>(state.iterations());
    world.releaseAll();
}
BENCHMARK(ComputerDecision)->ArgName("units")->Arg(20)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
