/*
 * Plays a network match by passing commands to a lockstep session and handing the steps it closes
 * to the world. frame() submits this frame's commands, runs the session and deals with a restart
 * or a desync; next() then gives closed steps, and stepEnded() reports each one back. frame() has
 * to come first, since the other two use the time it stores. Commands touch the rules only when
 * they return inside a closed step.
 */
#include "app/NetworkSteps.h"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "app/MatchRecorder.h"
#include "app/MatchRecording.h"
#include "app/StateHash.h"
#include "app/World.h"
#include "base/StateFolder.h"
#include "game/ActionCode.h"
#include "game/DesignFacts.h"
#include "net/LockstepSession.h"
#include "net/NetProtocol.h"
#include "net/TeamCommands.h"

namespace {

int teamIndex(int team)
{
    return team == design::redTeam ? World::redIndex : World::blueIndex;
}

const char* teamName(int team)
{
    return team == design::redTeam ? "red" : "blue";
}

}  // namespace

// The recorder wraps seeds and then takes its place as the world's random source, so each draw
// passes through the recorder. The order matters: the recorder must be given seeds, not itself.
NetworkSteps::NetworkSteps(LockstepSession& lockstep, World& played) : session(&lockstep), world(&played)
{
    world->random = &seeds;
    recorder = std::make_unique<MatchRecorder>(memory, *world->random, *world, MatchRecording::twoCommandVersion);
    world->random = recorder.get();
    world->observers.push_back(recorder.get());
    world->observers.push_back(this);
    const char* logPath = std::getenv("KELVOSHARD_NET_LOG");
    if (logPath != nullptr && logPath[0] != '\0') {
        log.open(logPath, std::ios::trunc);
        if (!log)
            std::fprintf(stderr, "Cannot write the delay log \"%s\"\n", logPath);
    }
}

// Defined here because the unique_ptr needs the complete MatchRecorder, which the header only
// declares.
NetworkSteps::~NetworkSteps() = default;

void NetworkSteps::logLine(const std::string& line)
{
    if (log.is_open())
        log << line << std::endl;
}

// An id is used up only when the session takes the command. Ids start at 1, which leaves 0 free to
// mean that nothing is waiting.
bool NetworkSteps::send(int team, int code, double now, bool fromComputer)
{
    const std::uint32_t id = nextId;
    if (!session->submit(team, code, id, now))
        return false;
    ++nextId;
    if (fromComputer)
        computerWaiting[teamIndex(team)] = id;
    char line[96] = {};
    std::snprintf(line, sizeof(line), "sent %u %s %d %.6f", id, teamName(team), code, now);
    logLine(line);
    return true;
}

// A card from a policy takes the team's computerWaiting slot, so the next is refused until next()
// sees this one carried out. A new match does not take the slot.
bool NetworkSteps::command(int code, double now)
{
    const int own = session->team();
    if (code == NewMatchCode)
        return world->winner != 0 && send(own, code, now, false);
    if (!net::teamMayGive(own, code) || computerWaiting[teamIndex(own)] != 0)
        return false;
    return send(own, code, now, true);
}

// The session is told the match is decided even if nobody has won; stepEnded() sets the flag from
// the real winner again after the next step. Id 0 lies outside send()'s numbering.
void NetworkSteps::startNextMatch(double now)
{
    session->setMatchDecided(true);
    session->submit(session->team(), NewMatchCode, 0, now);
}

void NetworkSteps::frame(double now, int keyCode)
{
    frameTime = now;
    const int own = session->team();
    bool commanded = false;
    // A watcher only watches: no key of its is the match's.
    if (own == 0)
        keyCode = NoCode;
    if (keyCode == RedComputerCode || keyCode == BlueComputerCode) {
        // Either key switches the player's own computer: the other team is not this side's to hand over.
        world->switchComputer(teamIndex(own));
        // Forgets a card still on its way, so that it does not hold back the next one.
        computerWaiting[teamIndex(own)] = 0;
    } else if (keyCode == NewMatchCode) {
        commanded = world->winner != 0 && send(own, NewMatchCode, now, false);
    } else {
        const int card = net::ownCardCommand(own, keyCode);
        if (card != NoCode)
            commanded = send(own, card, now, false);
    }

    // Once the other side has left, the computer plays its team here.
    const int other = session->peerTeam();
    // The null check limits the takeover to one frame; without it switchComputer would run again
    // every frame.
    if (session->peerLeft() && world->computers[teamIndex(other)] == nullptr) {
        world->switchComputer(teamIndex(other));
        computerWaiting[teamIndex(other)] = 0;
    }
    // A team sends at most one card here per frame, and none while an earlier one is waiting. If
    // send() fails the slot stays 0, so the computer tries again next frame.
    for (int team : {own, other}) {
        const int index = teamIndex(team);
        if (world->computers[index] == nullptr || computerWaiting[index] != 0 || (team == own && commanded))
            continue;
        if (team == other && !session->peerLeft())
            continue;
        if (!matchStarted || world->winner != 0 || session->catchingUp())
            continue;
        const int code = world->computerCommand(index);
        if (code != NoCode)
            send(team, code, now, true);
    }

    // Runs after the sends, so this frame's commands are already with the session.
    session->pump(now);
    for (const std::string& line : session->takeNews()) {
        std::printf("%s%s\n", linePrefix.c_str(), line.c_str());
        std::fflush(stdout);
    }
    // The server made this side start again: the world is made fresh here, by the frame, before the first step comes
    // again (the steps' source only gives steps).
    if (session->resyncs() != resyncsSeen) {
        // computerWaiting is not touched here; next() clears it with the step that starts a match.
        // Until that step reseeds, draws give 0.
        resyncsSeen = session->resyncs();
        world->restart();
        seeds.clear();
        matchStarted = false;
        lastStep = 0;
    }
    // A non-empty dumpPath marks the recording as dealt with, so it is written once and not every
    // frame.
    if (session->state() == LockstepSession::State::Desynced && dumpPath.empty())
        writeDesyncRecording();
}

bool NetworkSteps::next(World& played, Step& step)
{
    (void)played;
    std::uint32_t number = 0;
    NetMessage::Step closed;
    if (!session->nextStep(number, closed))
        return false;
    startedNow = closed.startsMatch;
    // The seed is set before the step is returned, so draws made while playing it already come
    // from the new match. Commands waiting from the old match are forgotten.
    if (closed.startsMatch) {
        seeds.reseed(closed.seed);
        matchStarted = true;
        ++matchCount;
        computerWaiting[0] = 0;
        computerWaiting[1] = 0;
    }
    step = ruleStep(number, closed);
    for (const NetMessage::TeamCommand* given : {&closed.red, &closed.blue}) {
        if (!given->given || closed.startsMatch)
            continue;
        const int team = given == &closed.red ? design::redTeam : design::blueTeam;
        // Each side numbers its own commands, so an id from the other side could equal one of
        // ours; ids are compared only for teams this side plays.
        if (computerWaiting[teamIndex(team)] == given->id && (team == session->team() || session->peerLeft()))
            computerWaiting[teamIndex(team)] = 0;
        // Shares its id with the "sent" line: sent at 12.500000 and carried at 12.550000 means a
        // delay of 50 ms.
        char line[96] = {};
        std::snprintf(line, sizeof(line), "carried %u %s %d %u %.6f", given->id, teamName(team), given->code, number,
                      frameTime);
        logLine(line);
    }
    lastStep = number;
    return true;
}

void NetworkSteps::stepEnded(const World& played)
{
    session->setMatchDecided(played.winner != 0);
    // Steps between the hash intervals report 0 in place of a hash.
    const bool hashed = lastStep % net::hashInterval == 0;
    session->played(lastStep, hashed ? StateHash::ofRules(played) : 0, frameTime);
}

Step NetworkSteps::ruleStep(std::uint32_t number, const NetMessage::Step& closed)
{
    Step step;
    // The time comes from the step number, not a local clock, so all sides compute the same: step
    // 90 at 60 steps a second is 1.5 s. Without the casts the division would drop the fraction.
    step.time = static_cast<float>(number) / static_cast<float>(net::stepsPerSecond);
    step.command = closed.red.given ? static_cast<int>(closed.red.code) : static_cast<int>(NoCode);
    step.second = closed.blue.given ? static_cast<int>(closed.blue.code) : static_cast<int>(NoCode);
    return step;
}

void NetworkSteps::writeDesyncRecording()
{
    recorder->finish(*world);
    std::string why;
    const std::string folder = stateFolder(why);
    if (folder.empty()) {
        std::printf("cannot write the desync's recording: %s\n", why.c_str());
        std::fflush(stdout);
        // Not a path, just a non-empty mark that stops frame() from trying again.
        dumpPath = "-";
        return;
    }
    // Team and process id keep the files of two sides on one machine apart, as in
    // desync-step-1200-red-4321.rec.
    dumpPath = folder + "/desync-step-" + std::to_string(session->desyncStep()) + "-" + teamName(session->team()) +
        "-" + std::to_string(static_cast<long>(getpid())) + ".rec";
    std::ofstream file(dumpPath, std::ios::binary | std::ios::trunc);
    file << memory.str();
    // Closing flushes the file, so the test below also catches a failed last write.
    file.close();
    if (!file) {
        std::printf("cannot write the desync's recording to %s\n", dumpPath.c_str());
    } else {
        std::printf("this side's recording of the match: %s\n", dumpPath.c_str());
    }
    std::fflush(stdout);
}
