#include "sim/NetworkMatch.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include "app/MatchRecorder.h"
#include "app/MatchRecording.h"
#include "app/NetworkSteps.h"
#include "app/PlayerView.h"
#include "app/StateHash.h"
#include "app/World.h"
#include "base/ScreenSize.h"
#include "game/ActionCode.h"
#include "game/DesignFacts.h"
#include "game/MatchEvent.h"
#include "game/PolicyRegistry.h"
#include "game/SeededRandom.h"
#include "net/LockstepSession.h"
#include "net/MatchFiles.h"
#include "net/NetProtocol.h"
#include "sim/RulesData.h"
#include "sim/SimArguments.h"

namespace {

// The window the cards are laid out for; it decides nothing in the rules.
const int kScreenWidth = 1280;
const int kScreenHeight = 720;
// Milliseconds a side with nothing to play waits for the network before looking again.
const int kIdleWaitMilliseconds = 2;
// How long the host waits for its goodbye to reach the joiner.
const int kGoodbyeMilliseconds = 2000;
// A side that hears nothing for this long while connecting gives up.
const double kJoinGiveUpSeconds = 10.0;

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

const char* winnerName(int winner)
{
    return winner == design::redTeam ? "red" : "blue";
}

}  // namespace

int NetworkMatch::run(const SimArguments& arguments, const RulesData& data)
{
    const bool hosting = arguments.command == SimArguments::Command::Host;
    LockstepSession::Settings settings;
    settings.program = net::programVersion();
    settings.files = net::matchFiles(arguments.dataDirectory);
    settings.realTime = arguments.realTime;
    settings.seed = arguments.seedGiven ? static_cast<std::uint32_t>(arguments.seed) : std::random_device()();

    std::string why;
    std::unique_ptr<LockstepSession> session =
        hosting ? LockstepSession::host("0.0.0.0", arguments.port, settings, why)
                : LockstepSession::join(arguments.address, arguments.port, settings, why);
    if (session == nullptr) {
        std::fprintf(stderr, "kelvoshard-sim: %s\n", why.c_str());
        return 1;
    }
    if (hosting) {
        std::printf("listening on port %u\n", static_cast<unsigned>(session->port()));
        std::fflush(stdout);
    }

    ScreenSize screen(kScreenWidth, kScreenHeight);
    World world(&screen, World::NoLoading{});
    data.prepare(world);
    world.announcesWins = false;
    world.posesUnits = false;
    NetworkSteps steps(*session, world);
    std::unique_ptr<MatchRecorder> recorder;
    const char* recordPath = std::getenv("KELVOSHARD_RECORD");
    if (recordPath != nullptr && recordPath[0] != '\0')
        recorder = MatchRecorder::attach(world, recordPath, MatchRecording::twoCommandVersion);

    const int team = session->team();
    const std::uint32_t limitSteps =
        static_cast<std::uint32_t>(arguments.settings.limit * static_cast<double>(net::stepsPerSecond));
    std::unique_ptr<Policy> policy;
    int matchNumber = 0;
    bool decided = false;
    std::uint32_t matchStart = 0;
    bool ending = false;
    const double started = steadySeconds();
    int status = 0;

    while (true) {
        const double now = steadySeconds();
        steps.frame(now, NoCode);
        const LockstepSession::State state = session->state();
        if (state == LockstepSession::State::Refused) {
            status = 1;
            break;
        }
        if (state == LockstepSession::State::Desynced) {
            status = 1;
            break;
        }
        if (state == LockstepSession::State::Ended)
            break;
        if (!hosting && state == LockstepSession::State::Waiting && now - started > kJoinGiveUpSeconds) {
            std::printf("cannot join: no answer from %s:%u\n", arguments.address.c_str(),
                        static_cast<unsigned>(arguments.port));
            status = 1;
            break;
        }

        if (world.playFrom(steps, 1) == 0) {
            session->pump(steadySeconds(), kIdleWaitMilliseconds);
            continue;
        }
        const std::uint32_t step = steps.playedSteps();
        if (steps.startedMatchNow()) {
            // A match that ended without a win was a draw at the host's limit.
            if (matchNumber > 0 && !decided)
                std::printf("match %d: draw at step %u\n", matchNumber, step - 1);
            ++matchNumber;
            decided = false;
            matchStart = step;
            policy = PolicyRegistry::create(
                arguments.policy, SeededRandom::derive(settings.seed, static_cast<std::uint32_t>(matchNumber * 2 + team)));
        }
        if (!decided && decidedIn(world.events)) {
            decided = true;
            std::printf("match %d: %s won at step %u, hash %s\n", matchNumber, winnerName(winnerIn(world.events)), step,
                        StateHash::text(StateHash::ofRules(world)).c_str());
            std::fflush(stdout);
        }

        if (hosting && !ending && matchNumber > 0) {
            const bool overLimit = !decided && step - matchStart >= limitSteps;
            if (decided || overLimit) {
                if (matchNumber >= arguments.matches) {
                    ending = true;
                    session->endAfter(step);
                } else if (decided) {
                    steps.command(NewMatchCode, now);
                } else {
                    steps.startNextMatch(now);
                }
            }
        }
        if (policy != nullptr && !decided && world.matchRunning) {
            const int code = policy->choose(PlayerView(world, team));
            if (code != NoCode)
                steps.command(code, now);
        }
    }

    if (matchNumber > 0 && !decided)
        std::printf("match %d: draw at step %u\n", matchNumber, steps.playedSteps());
    std::printf("steps %u\nfinal hash %s\n", steps.playedSteps(), StateHash::text(StateHash::ofRules(world)).c_str());
    // With the delay log asked for, the traffic of the session too, for the network figures (scripts/net-figures.sh).
    const char* logPath = std::getenv("KELVOSHARD_NET_LOG");
    if (logPath != nullptr && logPath[0] != '\0')
        std::printf("traffic: sent %llu bytes, received %llu bytes in %.3f seconds\n",
                    static_cast<unsigned long long>(session->link().bytesSent()),
                    static_cast<unsigned long long>(session->link().bytesReceived()), steadySeconds() - started);
    std::fflush(stdout);
    if (recorder != nullptr)
        recorder->finish(world);
    session->close(kGoodbyeMilliseconds);
    world.releaseAll();
    return status;
}
