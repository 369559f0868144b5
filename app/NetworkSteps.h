#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/StepObserver.h"
#include "app/StepSource.h"
#include "app/MatchSeeds.h"
#include "net/NetMessage.h"

class LockstepSession;
class MatchRecorder;
class World;

// A network match as a source of the world's steps: the steps the session gives, at fixed times (step n at n/60 s),
// red's command first and blue's second, with the match's seed for every random number. It also hears each step it
// gave, reports its state hash back to the session, and sends the player's commands: the player's own cards, its
// computer (F7 or F10), a new match after a win, and the other team's cards played by the computer once that side
// has left.
//
// Invariants: the world is played only from the session's steps, so two sides that start from fresh worlds stay
// equal; every draw comes from the current match's seed; a team has at most one computer command waiting at a time.
class NetworkSteps : public StepSource, public StepObserver {
public:
    // Links itself to world: as its random source and among its observers. It keeps a recording of the match in
    // memory, written to the state folder when the two sides' states part.
    NetworkSteps(LockstepSession& session, World& world);
    ~NetworkSteps() override;

    // The frame's work at time now (seconds of a steady clock): the key command read this frame (a card key of
    // either hand, F7, F10, Enter; anything else is not the network's), the computers' cards, then the network.
    // Lines the session has for standard output are printed. When the server made this side start again, the world
    // is restarted here, before any step of the fresh start is given.
    void frame(double now, int keyCode);
    // A command of the player's own team from a policy rather than a key: a card, sent only while no card of its is
    // waiting to be carried out, or a new match after a win. False when it was not sent.
    bool command(int code, double now);
    // The host: the next match starts now, decided or not (a draw at a time limit).
    void startNextMatch(double now);

    bool next(World& world, Step& step) override;
    void stepEnded(const World& world) override;

    // The rules' step of closed network step `number`: at number/60 s, red's command first and blue's second (or the
    // start of a match). Every side of a match, the match server's own world included, plays it this way.
    static Step ruleStep(std::uint32_t number, const NetMessage::Step& closed);

    // Put before every line this side prints (several bot clients in one process).
    std::string linePrefix;

    // The last step played, and the winner and state hash when the last match was decided (0 before).
    std::uint32_t playedSteps() const { return lastStep; }
    // The path the desync's recording was written to, "" before.
    const std::string& desyncRecording() const { return dumpPath; }
    // Whether a match has started, and how many have.
    bool started() const { return matchStarted; }
    int matches() const { return matchCount; }
    // Whether the most recent step started a match (the camera goes to the overview with it).
    bool startedMatchNow() const { return startedNow; }

private:
    bool send(int team, int code, double now, bool fromComputer);
    void writeDesyncRecording();
    void logLine(const std::string& line);

    LockstepSession* session = nullptr;
    World* world = nullptr;
    MatchSeeds seeds;
    std::ostringstream memory;
    std::unique_ptr<MatchRecorder> recorder;
    std::uint32_t lastStep = 0;
    std::uint32_t nextId = 1;
    // The id of each team's computer command still waiting to be carried out, 0 for none.
    std::uint32_t computerWaiting[2] = {0, 0};
    bool matchStarted = false;
    int matchCount = 0;
    int resyncsSeen = 0;
    bool startedNow = false;
    double frameTime = 0.0;
    std::string dumpPath;
    // The delay log (KELVOSHARD_NET_LOG), closed when unset.
    std::ofstream log;
};
