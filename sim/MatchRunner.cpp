/*
 * Plays matches by pulling steps: the world takes each step's time and action code from
 * PolicySteps, and StepCounter, hung on the world as an observer, tallies the step's events into
 * the Result and raises decided, which ends the loop in play. playMany spreads calls of play over
 * threads. Each match has its own world, policies and random generators, so the threads write to
 * nothing in common but two atomic counters and separate elements of the results.
 */
#include "sim/MatchRunner.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "game/DesignFacts.h"
#include "game/ActionCode.h"
#include "game/Card.h"
#include "app/PlayerView.h"
#include "app/StepObserver.h"
#include "app/StepSource.h"
#include "app/World.h"
#include "game/PolicyRegistry.h"
#include "game/SeededRandom.h"
#include "game/unit.h"
#include "app/RulesData.h"

namespace {

// Streams of a match's seed.
const std::uint32_t kRulesStream = 0;
const std::uint32_t kRedStream = 1;
const std::uint32_t kBlueStream = 2;

// The runner's steps: the start at time 0, then one step every settings.step seconds (step n at n steps, so that no
// time is lost to float sums) until the time limit, in which red's policy chooses on even steps and blue's on odd.
class PolicySteps : public StepSource {
public:
    PolicySteps(Policy* redPolicy, Policy* bluePolicy, double stepSeconds, double limitSeconds,
                std::array<int, 2> onlyDealt)
        : red(redPolicy), blue(bluePolicy), step(stepSeconds), limit(limitSeconds), dealtKind(onlyDealt)
    {}

    bool next(World& world, Step& next) override
    {
        // The time tested is that of the step before, so the last step may reach the limit: with
        // steps of 1/60 s and a limit of 600, frame 35999 is still below it and frame 36000, at
        // 600 s, is the last. The start step is handed out whatever the limit.
        if (started && !(static_cast<double>(time) < limit))
            return false;
        if (!started) {
            started = true;
            next = Step{time, StartCode};
            return true;
        }
        ++frame;
        time = static_cast<float>(static_cast<double>(frame) * step);
        // The start step took frame 0, so the first choice of a match is blue's, in frame 1.
        const int team = frame % 2 == 0 ? design::redTeam : design::blueTeam;
        // Both hands are converted in every step, whichever side chooses, because a card that came
        // in since the last step still has the kind it was dealt with. It has to happen before
        // choose, which must see the converted hand.
        redeal(world, world.redHand, dealtKind[0]);
        redeal(world, world.blueHand, dealtKind[1]);
        Policy* player = team == design::redTeam ? red : blue;
        next = Step{time, player != nullptr ? player->choose(PlayerView(world, team)) : NoCode};
        return true;
    }

    // Counts the start step too: frame is still 0 after it, which makes one frame.
    int frames() const { return frame + 1; }
    float seconds() const { return time; }

private:
    // Turns every card of hand into one of kind (and its cost); kind -1 leaves the hand as dealt.
    static void redeal(const World& world, std::vector<Card*>& hand, int kind)
    {
        // A kind beyond the cost table also leaves the hand as it is, which keeps the lookup below
        // within bounds.
        if (kind < 0 || kind >= static_cast<int>(world.cardCosts.size()))
            return;
        for (Card* card : hand) {
            card->kind = kind;
            card->cost = world.cardCosts[static_cast<std::size_t>(kind)];
        }
    }

    Policy* red = nullptr;
    Policy* blue = nullptr;
    double step = 0.0;
    double limit = 0.0;
    std::array<int, 2> dealtKind = {-1, -1};
    bool started = false;
    int frame = 0;
    float time = 0.0f;
};

// Counts what a match's steps did into the result, and notes the step that decided it.
class StepCounter : public StepObserver {
public:
    explicit StepCounter(MatchRunner::Result& counted) : result(&counted) {}

    void stepEnded(const World& world) override
    {
        for (const MatchEvent& event : world.events) {
            const int side = event.team == design::blueTeam ? 1 : 0;
            switch (event.kind) {
            case MatchEventKind::CardPlayed:
                if (event.unitKind >= 0 && event.unitKind < World::cardKinds)
                    ++result->cardsPlayed[static_cast<std::size_t>(side)][static_cast<std::size_t>(event.unitKind)];
                break;
            case MatchEventKind::Strike:
                ++result->strikes;
                break;
            case MatchEventKind::Shot:
                ++result->shots;
                break;
            case MatchEventKind::Heal:
                ++result->heals;
                break;
            case MatchEventKind::Death:
                ++result->deaths;
                break;
            default:
                break;
            }
        }
        // The loop above has already counted the whole step, so deaths in the deciding step are
        // included. The flag is separate from winner because a match decided by both sides falling
        // together leaves winner at 0 and must still stop.
        if (!decided && decidedIn(world.events)) {
            decided = true;
            result->winner = winnerIn(world.events);
        }
    }

    bool decided = false;

private:
    MatchRunner::Result* result = nullptr;
};

}  // namespace

// Only the address of the rules data is kept, so it must outlive the runner.
MatchRunner::MatchRunner(const RulesData& rulesData, Settings matchSettings)
    : data(&rulesData), settings(std::move(matchSettings))
{}

MatchRunner::Result MatchRunner::play(int index, std::uint64_t seed) const
{
    Result result;
    result.index = index;
    result.seed = seed;

    World world(World::NoLoading{});
    data->prepare(world);
    // With a stream for each, a policy that draws more numbers does not shift those the rules or
    // the other policy get.
    SeededRandom rules(SeededRandom::derive(seed, kRulesStream));
    world.random = &rules;
    world.announcesWins = false;
    world.posesUnits = false;
    std::unique_ptr<Policy> red = PolicyRegistry::create(settings.red, SeededRandom::derive(seed, kRedStream));
    std::unique_ptr<Policy> blue = PolicyRegistry::create(settings.blue, SeededRandom::derive(seed, kBlueStream));

    PolicySteps steps(red.get(), blue.get(), settings.step, settings.limit, settings.dealtKind);
    StepCounter counter(result);
    world.observers.push_back(&counter);
    // Asking for one step at a time lets decided be looked at after each; a return other than 1
    // means that the steps have run out.
    while (!counter.decided && world.playFrom(steps, 1) == 1) {}

    result.seconds = static_cast<double>(steps.seconds());
    result.frames = steps.frames();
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
        // The atomic increment hands out each index once, and results keeps its size, so the
        // workers fill their elements without a lock.
        for (int index = next++; index < matches; index = next++) {
            results[static_cast<std::size_t>(index)] = play(index, firstSeed + static_cast<std::uint64_t>(index));
            ++finished;
        }
    };
    // At least one thread and no more than there are matches: 8 jobs for 3 matches give 3 threads,
    // and 0 jobs give 1. Without matches the single worker ends at once.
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
    // The loop above can end without having reported the last matches, so the full count is
    // reported once more after the join.
    if (progress)
        progress(finished.load());
    return results;
}
