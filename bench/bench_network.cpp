// What network play costs a frame in processor time: a host and a joiner in one process on 127.0.0.1, each with its
// world, play the same match one step per frame (the clock moved by the benchmark, 1/60 s a frame). NetworkFrame
// is both sides' whole frame (their network work and their step); StepsAlone plays the same steps on two worlds
// without any network. The difference, halved, is what one side's network play adds to its frame.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <IL/il.h>
#include <benchmark/benchmark.h>

#include "app/NetworkSteps.h"
#include "app/RulesData.h"
#include "app/World.h"
#include "base/ScreenSize.h"
#include "game/ActionCode.h"
#include "net/HostSession.h"
#include "net/JoinSession.h"
#include "net/MatchFiles.h"
#include "net/NetProtocol.h"

namespace {

const RulesData& rules()
{
    static const std::unique_ptr<RulesData> data = [] {
        ilInit();
        return RulesData::load(std::string(KELVO_SOURCE_DIR) + "/data");
    }();
    return *data;
}

struct Side {
    explicit Side(std::unique_ptr<LockstepSession> made) : session(std::move(made)), world(&screen, World::NoLoading{})
    {
        rules().prepare(world);
        world.announcesWins = false;
        world.posesUnits = false;
        steps = std::make_unique<NetworkSteps>(*session, world);
    }
    ~Side() { world.releaseAll(); }

    std::unique_ptr<LockstepSession> session;
    ScreenSize screen{1280, 720};
    World world;
    std::unique_ptr<NetworkSteps> steps;
};

LockstepSession::Settings settings()
{
    LockstepSession::Settings made;
    made.program = net::programVersion();
    made.files = net::matchFiles(std::string(KELVO_SOURCE_DIR) + "/data");
    made.realTime = true;
    made.seed = 3;
    return made;
}

void NetworkFrame(benchmark::State& state)
{
    std::string why;
    Side host(HostSession::listen("127.0.0.1", 0, settings(), why));
    Side join(JoinSession::connect("127.0.0.1", host.session->port(), settings(), why));
    double now = 1000.0;
    // Shake hands and start the match before measuring.
    for (int i = 0; i < 2000 && join.steps->playedSteps() < 10; ++i) {
        now += 1.0 / net::stepsPerSecond;
        host.steps->frame(now, NoCode);
        join.steps->frame(now, NoCode);
        host.world.playFrom(*host.steps, 240);
        join.world.playFrom(*join.steps, 240);
    }
    for (auto _ : state) {
        now += 1.0 / net::stepsPerSecond;
        host.steps->frame(now, NoCode);
        host.world.playFrom(*host.steps, 240);
        join.steps->frame(now, NoCode);
        join.world.playFrom(*join.steps, 240);
    }
    state.counters["steps"] = static_cast<double>(join.steps->playedSteps());
}
BENCHMARK(NetworkFrame)->Iterations(6000)->Unit(benchmark::kMicrosecond);

void StepsAlone(benchmark::State& state)
{
    ScreenSize screen(1280, 720);
    World worlds[2] = {World(&screen, World::NoLoading{}), World(&screen, World::NoLoading{})};
    for (World& world : worlds) {
        rules().prepare(world);
        world.announcesWins = false;
        world.posesUnits = false;
        world.play(Step{1.0f / net::stepsPerSecond, StartCode});
    }
    std::uint32_t number = 1;
    for (auto _ : state) {
        ++number;
        for (World& world : worlds)
            world.play(Step{static_cast<float>(number) / net::stepsPerSecond, NoCode});
    }
    for (World& world : worlds)
        world.releaseAll();
}
BENCHMARK(StepsAlone)->Iterations(6000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
