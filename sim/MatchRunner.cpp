#include "sim/MatchRunner.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "game/DesignFacts.h"
#include "base/ScreenSize.h"
#include "game/ActionCode.h"
#include "app/PlayerView.h"
#include "game/PolicyRegistry.h"
#include "game/SeededRandom.h"
#include "game/unit.h"
#include "sim/RulesData.h"

namespace {

// Streams of a match's seed.
const std::uint32_t kRulesStream = 0;
const std::uint32_t kRedStream = 1;
const std::uint32_t kBlueStream = 2;
// The window the cards are laid out for; it decides nothing in the rules.
const int kScreenWidth = 1280;
const int kScreenHeight = 720;

void count(MatchRunner::Result& result, const MatchEvents& events, bool& redWon, bool& blueWon)
{
    for (const MatchEvent& event : events) {
        const int side = event.team == design::blueTeam ? 1 : 0;
        switch (event.kind) {
        case MatchEventKind::CardPlayed:
            if (event.unitKind >= 0 && event.unitKind < World::cardKinds)
                ++result.cardsPlayed[static_cast<std::size_t>(side)][static_cast<std::size_t>(event.unitKind)];
            break;
        case MatchEventKind::Strike:
            ++result.strikes;
            break;
        case MatchEventKind::Shot:
            ++result.shots;
            break;
        case MatchEventKind::Heal:
            ++result.heals;
            break;
        case MatchEventKind::Death:
            ++result.deaths;
            break;
        case MatchEventKind::Victory:
            redWon = redWon || event.team == design::redTeam;
            blueWon = blueWon || event.team == design::blueTeam;
            break;
        default:
            break;
        }
    }
}

}  // namespace

MatchRunner::MatchRunner(const RulesData& rulesData, Settings matchSettings)
    : data(&rulesData), settings(std::move(matchSettings))
{}

MatchRunner::Result MatchRunner::play(int index, std::uint64_t seed) const
{
    Result result;
    result.index = index;
    result.seed = seed;

    ScreenSize screen(kScreenWidth, kScreenHeight);
    World world(&screen, World::NoLoading{});
    data->prepare(world);
    SeededRandom rules(SeededRandom::derive(seed, kRulesStream));
    world.random = &rules;
    world.announcesWins = false;
    world.posesUnits = false;
    std::unique_ptr<Policy> red = PolicyRegistry::create(settings.red, SeededRandom::derive(seed, kRedStream));
    std::unique_ptr<Policy> blue = PolicyRegistry::create(settings.blue, SeededRandom::derive(seed, kBlueStream));

    // Frame 0 starts the match at time 0; frame n runs at n steps, so no time is lost to float sums.
    bool redWon = false;
    bool blueWon = false;
    int frame = 0;
    float time = 0.0f;
    world.scriptedFrame(time, StartCode);
    count(result, world.events, redWon, blueWon);
    while (!redWon && !blueWon && static_cast<double>(time) < settings.limit) {
        ++frame;
        time = static_cast<float>(static_cast<double>(frame) * settings.step);
        const int team = frame % 2 == 0 ? design::redTeam : design::blueTeam;
        Policy* player = team == design::redTeam ? red.get() : blue.get();
        const int code = player != nullptr ? player->choose(PlayerView(world, team)) : NoCode;
        world.scriptedFrame(time, code);
        count(result, world.events, redWon, blueWon);
    }

    result.winner = redWon && !blueWon ? design::redTeam : (blueWon && !redWon ? design::blueTeam : 0);
    result.seconds = static_cast<double>(time);
    result.frames = frame + 1;
    for (const unit* fighter : world.units) {
        if (fighter->kind >= 0 && fighter->kind < World::cardKinds && !fighter->dead)
            ++result.aliveAtEnd[fighter->team == design::blueTeam ? 1 : 0][static_cast<std::size_t>(fighter->kind)];
    }
    world.releaseAll();
    return result;
}

std::vector<MatchRunner::Result> MatchRunner::playMany(int matches, std::uint64_t firstSeed, int jobs,
                                                       const Progress& progress) const
{
    std::vector<Result> results(static_cast<std::size_t>(matches > 0 ? matches : 0));
    std::atomic<int> next(0);
    std::atomic<int> finished(0);
    auto worker = [&]() {
        for (int index = next++; index < matches; index = next++) {
            results[static_cast<std::size_t>(index)] = play(index, firstSeed + static_cast<std::uint64_t>(index));
            ++finished;
        }
    };
    const int threads = jobs < 1 ? 1 : (jobs > matches ? (matches > 0 ? matches : 1) : jobs);
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i)
        pool.emplace_back(worker);
    // The calling thread only reports progress; a tenth of a second between reports is plenty for a progress bar.
    while (progress && finished.load() < matches) {
        progress(finished.load());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (std::thread& thread : pool)
        thread.join();
    if (progress)
        progress(finished.load());
    return results;
}
