#include "sim/NetworkMatch.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "app/MatchRecorder.h"
#include "app/MatchRecording.h"
#include "app/NetworkSteps.h"
#include "app/PlayerView.h"
#include "app/StateHash.h"
#include "app/World.h"
#include "game/ActionCode.h"
#include "game/DesignFacts.h"
#include "game/MatchEvent.h"
#include "game/PolicyRegistry.h"
#include "game/SeededRandom.h"
#include "net/HostSession.h"
#include "net/JoinSession.h"
#include "net/ServerSession.h"
#include "net/WatchSession.h"
#include "net/MatchFiles.h"
#include "net/NetProtocol.h"
#include "net/PlayerToken.h"
#include "app/RulesData.h"
#include "sim/SimArguments.h"

namespace {

// Milliseconds a process whose sides have nothing to play waits for the network before looking again.
const int kIdleWaitMilliseconds = 2;
// How long a side waits for its goodbye to reach the other.
const int kGoodbyeMilliseconds = 2000;
// A side that hears nothing for this long while connecting gives up.
const double kJoinGiveUpSeconds = 10.0;
// The most steps one side plays before the others get their turn.
const int kStepsPerTurn = 64;

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

const char* winnerName(int winner)
{
    return winner == design::redTeam ? "red" : "blue";
}

// One side of a session: its world, its session and steps, its policy, and the per-match lines it prints.
class Side {
public:
    Side(const SimArguments& arguments, const RulesData& data, std::unique_ptr<LockstepSession> made,
         std::uint32_t seed, const std::string& prefix)
        : options(&arguments), hosting(arguments.command == SimArguments::Command::Host), session(std::move(made)),
          world(World::NoLoading{}), matchSeed(seed), linePrefix(prefix)
    {
        data.prepare(world);
        world.announcesWins = false;
        world.posesUnits = false;
        steps = std::make_unique<NetworkSteps>(*session, world);
        steps->linePrefix = prefix;
        const char* recordPath = std::getenv("KELVOSHARD_RECORD");
        if (recordPath != nullptr && recordPath[0] != '\0' && prefix.empty())
            recorder = MatchRecorder::attach(world, recordPath, MatchRecording::twoCommandVersion);
        limitSteps = static_cast<std::uint32_t>(arguments.settings.limit * static_cast<double>(net::stepsPerSecond));
    }

    ~Side() { world.releaseAll(); }

    // Network work and up to kStepsPerTurn steps; false once this side is done (status set).
    bool turn(double now, int& played)
    {
        steps->frame(now, NoCode);
        const LockstepSession::State state = session->state();
        if (state == LockstepSession::State::Refused || state == LockstepSession::State::Desynced) {
            status = 1;
            return false;
        }
        if (state == LockstepSession::State::Ended)
            return false;
        if (state == LockstepSession::State::Waiting && !hosting &&
            now - started > kJoinGiveUpSeconds) {
            std::printf("%scannot join: no answer from %s:%u\n", linePrefix.c_str(), options->address.c_str(),
                        static_cast<unsigned>(options->port));
            status = 1;
            return false;
        }
        if (!tokenSaved && session->token() != 0) {
            saveToken();
            tokenSaved = true;
        }
        for (int i = 0; i < kStepsPerTurn && world.playFrom(*steps, 1) == 1; ++i) {
            ++played;
            afterStep(now);
        }
        return true;
    }

    void finish()
    {
        if (matchNumber > 0 && !decided)
            std::printf("%smatch %d: draw at step %u\n", linePrefix.c_str(), matchNumber, steps->playedSteps());
        std::printf("%ssteps %u\n%sfinal hash %s\n", linePrefix.c_str(), steps->playedSteps(), linePrefix.c_str(),
                    StateHash::text(StateHash::ofRules(world)).c_str());
        // With the delay log asked for, the traffic of the session too, for the network figures (scripts/net-figures.sh).
        const char* logPath = std::getenv("KELVOSHARD_NET_LOG");
        if (logPath != nullptr && logPath[0] != '\0')
            std::printf("%straffic: sent %llu bytes, received %llu bytes in %.3f seconds\n", linePrefix.c_str(),
                        static_cast<unsigned long long>(session->link().bytesSent()),
                        static_cast<unsigned long long>(session->link().bytesReceived()), steadySeconds() - started);
        std::fflush(stdout);
        if (recorder != nullptr)
            recorder->finish(world);
        session->close(kGoodbyeMilliseconds);
        // The session is over: its token no longer brings anyone back.
        if (tokenSaved && status == 0 && token != nullptr)
            token->forget();
    }

    LockstepSession& link() { return *session; }
    int status = 0;
    // The token file this side holds (a single client of a server), or none.
    PlayerToken* token = nullptr;
    double started = steadySeconds();

private:
    void saveToken()
    {
        if (token != nullptr)
            token->keep(session->token());
    }

    void afterStep(double now)
    {
        const std::uint32_t step = steps->playedSteps();
        if (options->progress && step % net::hashInterval == 0) {
            std::printf("%splayed step %u\n", linePrefix.c_str(), step);
            std::fflush(stdout);
        }
        if (steps->startedMatchNow()) {
            // A match that ended without a win was a draw at the host's limit.
            if (matchNumber > 0 && !decided)
                std::printf("%smatch %d: draw at step %u\n", linePrefix.c_str(), matchNumber, step - 1);
            ++matchNumber;
            decided = false;
            matchStart = step;
            const int team = session->team();
            policy = team == 0 ? nullptr
                               : PolicyRegistry::create(options->policy,
                                                        SeededRandom::derive(matchSeed, static_cast<std::uint32_t>(
                                                                                            matchNumber * 2 + team)));
        }
        if (!decided && decidedIn(world.events)) {
            decided = true;
            std::printf("%smatch %d: %s won at step %u, hash %s\n", linePrefix.c_str(), matchNumber,
                        winnerName(winnerIn(world.events)), step, StateHash::text(StateHash::ofRules(world)).c_str());
            std::fflush(stdout);
        }

        // A side whose host left ends the session with the match under way, played on alone.
        if (!hosting && !ending && session->peerLeft() && (decided || step - matchStart >= limitSteps)) {
            ending = true;
            session->endAfter(step);
        }
        if (hosting && !ending && matchNumber > 0) {
            const bool overLimit = !decided && step - matchStart >= limitSteps;
            if (decided || overLimit) {
                if (matchNumber >= options->matches) {
                    ending = true;
                    session->endAfter(step);
                } else if (decided) {
                    steps->command(NewMatchCode, now);
                } else {
                    steps->startNextMatch(now);
                }
            }
        }
        if (policy != nullptr && !decided && world.matchRunning && !session->catchingUp()) {
            const int code = policy->choose(PlayerView(world, session->team()));
            if (code != NoCode)
                steps->command(code, now);
        }
    }

    const SimArguments* options = nullptr;
    // Whether this side hosts the match: it decides when matches start and end.
    bool hosting = false;
    std::unique_ptr<LockstepSession> session;
    World world;
    std::unique_ptr<NetworkSteps> steps;
    std::unique_ptr<MatchRecorder> recorder;
    std::unique_ptr<Policy> policy;
    std::uint32_t matchSeed = 0;
    std::string linePrefix;
    std::uint32_t limitSteps = 0;
    int matchNumber = 0;
    bool decided = false;
    std::uint32_t matchStart = 0;
    bool ending = false;
    bool tokenSaved = false;
};

}  // namespace

int NetworkMatch::run(const SimArguments& arguments, const RulesData& data)
{
    using Command = SimArguments::Command;
    const bool hosting = arguments.command == Command::Host;
    const bool server = arguments.command == Command::Connect || arguments.command == Command::Watch;
    LockstepSession::Settings settings;
    settings.program = net::programVersion();
    settings.files = net::matchFiles(arguments.dataDirectory);
    settings.realTime = arguments.realTime;
    settings.seed = arguments.seedGiven ? static_cast<std::uint32_t>(arguments.seed) : std::random_device()();
    settings.room = arguments.room;
    settings.oneMatch = arguments.command == Command::Connect;

    const int count = arguments.command == Command::Connect ? arguments.clients : 1;
    // Only a single client comes back to its seat by a token; many bots in one process are a load, not players.
    PlayerToken token = arguments.command == Command::Connect && count == 1
        ? PlayerToken::claim(arguments.address, arguments.port, arguments.room)
        : PlayerToken();
    settings.token = token.token();

    std::vector<std::unique_ptr<Side>> sides;
    for (int k = 0; k < count; ++k) {
        std::string why;
        std::unique_ptr<LockstepSession> session;
        if (hosting)
            session = HostSession::listen("0.0.0.0", arguments.port, settings, why);
        else if (arguments.command == Command::Watch)
            session = WatchSession::connect(arguments.address, arguments.port, settings, why);
        else if (server)
            session = ServerSession::connect(arguments.address, arguments.port, settings, why);
        else
            session = JoinSession::connect(arguments.address, arguments.port, settings, why);
        if (session == nullptr) {
            std::fprintf(stderr, "kelvoshard-sim: %s\n", why.c_str());
            return 1;
        }
        if (hosting) {
            std::printf("listening on port %u\n", static_cast<unsigned>(session->port()));
            std::fflush(stdout);
        }
        const std::string prefix = count > 1 ? "client " + std::to_string(k + 1) + ": " : "";
        sides.push_back(std::make_unique<Side>(arguments, data, std::move(session),
                                               SeededRandom::derive(settings.seed, static_cast<std::uint32_t>(k)),
                                               prefix));
        sides.back()->token = count == 1 ? &token : nullptr;
    }

    int status = 0;
    std::vector<bool> done(sides.size(), false);
    std::size_t left = sides.size();
    while (left > 0) {
        int played = 0;
        for (std::size_t k = 0; k < sides.size(); ++k) {
            if (done[k])
                continue;
            if (!sides[k]->turn(steadySeconds(), played)) {
                sides[k]->finish();
                status = std::max(status, sides[k]->status);
                done[k] = true;
                --left;
            }
        }
        // Nothing to play anywhere: wait a little for the network rather than spin.
        if (played == 0 && left > 0) {
            for (std::size_t k = 0; k < sides.size(); ++k) {
                if (!done[k]) {
                    sides[k]->link().pump(steadySeconds(), sides.size() == 1 ? kIdleWaitMilliseconds : 0);
                }
            }
            if (sides.size() > 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return status;
}
