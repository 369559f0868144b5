#include "sim/BlindClients.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/ActionCode.h"
#include "game/SeededRandom.h"
#include "net/ServerSession.h"
#include "net/MatchFiles.h"
#include "net/NetProtocol.h"
#include "net/TeamCommands.h"
#include "sim/SimArguments.h"

namespace {

// Steps between two cards: 90 to 150, about 2 s.
const int kFewestStepsBetweenCards = 90;
const int kStepsBetweenCardsSpread = 61;
// The cards of a hand a bot chooses from.
const int kCards = LastRedCardCode - FirstRedCardCode + 1;
// A bot cannot tell a decided match: it asks for the next one every 10 s, which the server carries out only after a win.
const std::uint32_t kStepsBetweenNewMatches = 10 * net::stepsPerSecond;
// A bot leaves after an hour of steps, so that a forgotten load run ends by itself.
const std::uint32_t kSessionSteps = 3600 * net::stepsPerSecond;
// Milliseconds between two looks at the network.
const int kLookMilliseconds = 16;
// A client that hears nothing for this long while connecting gives up.
const double kJoinGiveUpSeconds = 10.0;
// A short goodbye: a bot that waits for its own holds up the others in its process.
const int kGoodbyeMilliseconds = 50;

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One blind bot: a session, the step of its next card and the numbers it draws them with.
struct Blind {
    std::unique_ptr<LockstepSession> session;
    SeededRandom random{1};
    std::string prefix;
    double started = 0.0;
    bool matchOn = false;
    std::uint32_t nextCard = 0;
    std::uint32_t commands = 0;
    int status = 0;

    // Network work and every step received; false once the session is over.
    bool turn(double now)
    {
        session->pump(now, 0);
        const LockstepSession::State state = session->state();
        if (state == LockstepSession::State::Refused || state == LockstepSession::State::Desynced) {
            status = 1;
            return false;
        }
        if (state == LockstepSession::State::Ended || session->playedSteps() >= kSessionSteps)
            return false;
        if (state == LockstepSession::State::Waiting && now - started > kJoinGiveUpSeconds) {
            std::printf("%scannot join: no answer from the server\n", prefix.c_str());
            status = 1;
            return false;
        }
        std::uint32_t number = 0;
        NetMessage::Step step;
        while (session->nextStep(number, step)) {
            if (step.startsMatch) {
                matchOn = true;
                nextCard = number + static_cast<std::uint32_t>(kFewestStepsBetweenCards +
                                                               random.below(kStepsBetweenCardsSpread));
            }
            session->played(number, 0, now);
            const int team = session->team();
            if (matchOn && number % kStepsBetweenNewMatches == 0 && team != 0 && !session->catchingUp())
                session->submit(team, NewMatchCode, ++commands, now);
            if (matchOn && number >= nextCard && team != 0 && !session->catchingUp()) {
                const int first = team == design::redTeam ? FirstRedCardCode : FirstBlueCardCode;
                const int code = first + random.below(kCards);
                if (net::teamMayGive(team, code))
                    session->submit(team, code, ++commands, now);
                nextCard = number + static_cast<std::uint32_t>(kFewestStepsBetweenCards +
                                                               random.below(kStepsBetweenCardsSpread));
            }
        }
        return true;
    }
};

}  // namespace

int BlindClients::run(const SimArguments& arguments)
{
    LockstepSession::Settings settings;
    settings.program = net::programVersion();
    settings.files = net::matchFiles(arguments.dataDirectory);
    settings.realTime = arguments.realTime;
    settings.room = arguments.room;
    // Like people, bots play on after a win; the matches run as long as the load run.
    settings.oneMatch = false;
    settings.reportsHashes = false;
    const std::uint32_t seed = std::random_device()();

    std::vector<Blind> bots(static_cast<std::size_t>(arguments.clients));
    for (std::size_t k = 0; k < bots.size(); ++k) {
        std::string why;
        bots[k].session = ServerSession::connect(arguments.address, arguments.port, settings, why);
        if (bots[k].session == nullptr) {
            std::fprintf(stderr, "kelvoshard-sim: %s\n", why.c_str());
            return 1;
        }
        bots[k].random = SeededRandom(SeededRandom::derive(seed, static_cast<std::uint32_t>(k)));
        bots[k].prefix = bots.size() > 1 ? "client " + std::to_string(k + 1) + ": " : "";
        bots[k].started = steadySeconds();
    }

    int status = 0;
    std::vector<bool> done(bots.size(), false);
    std::size_t left = bots.size();
    while (left > 0) {
        for (std::size_t k = 0; k < bots.size(); ++k) {
            if (done[k] || bots[k].turn(steadySeconds()))
                continue;
            std::printf("%ssteps %u\n", bots[k].prefix.c_str(), bots[k].session->playedSteps());
            std::fflush(stdout);
            bots[k].session->close(kGoodbyeMilliseconds);
            status = std::max(status, bots[k].status);
            done[k] = true;
            --left;
        }
        // A look a frame, as the game's window does at 60 frames a second: one processor holds a thousand bots.
        std::this_thread::sleep_for(std::chrono::milliseconds(kLookMilliseconds));
    }
    return status;
}
