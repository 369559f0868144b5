#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/MatchSeeds.h"
#include "game/Policy.h"
#include "net/HostStep.h"
#include "net/MessageBudget.h"
#include "net/NetMessage.h"

class MatchRecorder;
class RecordingFile;
class RulesData;
class ServerFigures;
class World;

// One match on the match server: the host step that decides what each step carries and checks the players' commands
// and hashes (the same one a two-machine host runs), the server's own world that plays every step as it is closed,
// the two seats and the watchers.
//
// Invariants:
// - the server's world has played every step closed, so its hash at every checkpoint is known before any player's;
// - every step closed that carries something is kept until the match ends, so a player coming back or a watcher
//   joining late gets all of them (the empty ones rebuilt) and re-simulates to the present; an idle match holds
//   nothing more as it runs, a busy one a few bytes per command;
// - the match never waits for a player: a silent seat's team is played by the computer here after 5 s;
// - a seat is sent every step it has not acknowledged in one lossy message, again each round until it does (in
//   order on the reliable channel while it is too far behind for one message), and at most 20 s beyond the last it
//   played; a watcher, on the reliable channel, only steps 2 s old or older.
class ServerMatch {
public:
    struct Seat {
        // The connection, -1 while none.
        int peer = -1;
        std::uint64_t token = 0;
        std::string address;
        // The seated player's Ed25519 public key (32 bytes, "" for none) and its shown name, name#fingerprint.
        std::string identity;
        std::string shownName;
        // The last step it reported playing, the last it said it received in order, and the last step sent to it.
        std::uint32_t played = 0;
        std::uint32_t known = 0;
        std::uint32_t sent = 0;
        // The last command id taken from it (each is sent until acknowledged), and whether one waits to be
        // acknowledged.
        std::uint32_t taken = 0;
        bool ackDue = false;
        // When steps last went to it, and the last sent on the reliable channel while it is too far behind for one
        // lossy message (0 while it is not).
        double stepsSentAt = 0.0;
        std::uint32_t reliableUpTo = 0;
        double lastHeard = 0.0;
        // Silent for 5 s: the computer plays the team. Away for 60 s: it has left, and stays the computer's.
        bool answering = true;
        bool left = false;
        bool fast = false;
        bool oneMatch = false;
        // Told to start again: what it says is ignored until it reports step 0, its first word about the fresh state.
        bool restarting = false;
        MessageBudget budget;
        std::unique_ptr<Policy> computer;
    };
    struct Watcher {
        int peer = -1;
        std::uint32_t sent = 0;
        double lastHeard = 0.0;
        MessageBudget budget;
    };

    // How the match was decided, once: by the server's own world, or by a seat that left before that (it lost).
    struct Outcome {
        // The seat that won: 0 red, 1 blue.
        int winner = 0;
        // The step at which it was decided.
        std::uint32_t step = 0;
    };

    using Send = std::function<void(int peer, const NetMessage& message)>;
    using Log = std::function<void(const std::string& line)>;

    // The match's world is made from data; with recordPath set, the match is recorded there (version 2, written whole
    // or not at all: RecordingFile), and a failure to write it is logged once. A real-time
    // match runs `pace` times as fast as the clock (1 for people; more for tests and load runs).
    ServerMatch(int number, const std::string& room, const RulesData& data, std::uint32_t seed,
                const std::string& recordPath, int pace, Send send, Log log);
    ~ServerMatch();
    // Where the lossy messages go (steps, acknowledgements); the reliable send until set.
    void sendLossyWith(Send lossy) { sendLossy = std::move(lossy); }

    int number() const { return matchNumber; }
    const std::string& room() const { return roomName; }
    Seat& seat(int index) { return seats[index]; }
    std::vector<Watcher>& watchers() { return watching; }

    // Both seats are taken: the first match starts with the next step.
    void start(double now);
    // Closes the steps that are due at now (60 a second, or as fast as both players go when both asked), plays them
    // on the server's world, lets the computer play silent seats, sends steps to the seats, and notices silence.
    // Returns how many steps were closed.
    int advance(double now);
    // Sends the watchers their steps (those 2 s old), ten times a second, or now when atOnce; the end as soon as the
    // match has ended. Called after the seats' steps have gone out, so that watchers never hold players up. Returns
    // whether anything was sent.
    bool feedWatchers(double now, bool atOnce);
    // A message from seat `index`; false, with why set, when the seat must be let go for it.
    bool fromSeat(int index, const NetMessage& message, double now, std::string& why);
    // The seat's connection ended (it may come back with its token within 60 s).
    void seatGone(int index, double now);
    // A player came back to seat `index` on peer: it gets every step again from step 1.
    void seatBack(int index, int peer, const std::string& address, double now);
    // Adds a watcher on peer; it gets every step up to 2 s ago, then follows 2 s behind.
    void addWatcher(int peer, double now);
    void watcherGone(int peer);

    // When the next step of a real-time match is due on the clock; a very large number for a match whose steps wait on
    // its players instead (fast, not started, or ended).
    double nextDueAt() const;
    // Whether the match is over: ended after its last step and everything sent, or both seats left.
    bool finished() const;
    // The match's outcome, the first time it is asked after the match was decided; false before, and after.
    bool takeOutcome(Outcome& outcome);
    // The server world's state hash now, and the last step closed.
    std::uint64_t stateHash() const;
    std::uint32_t closedSteps() const { return host.closed(); }
    // Where the time each command spends in the server is counted (none by default).
    void measureInto(ServerFigures* into) { figures = into; }
    // The closed steps kept for players coming back and late watchers: only those that carry something.
    std::size_t keptSteps() const { return carried.size(); }
    // Seconds of processor time the server's world took, for the load figures.
    double simulationSeconds() const { return simulated; }

private:
    // Both players asked to play fast and are there: steps follow their progress, not the clock.
    bool playsFast() const;
    // Closes the next step, which was due at dueAt (seconds of the match's clock).
    void closeOne(double dueAt);
    // Steps sent + 1 to upTo, in order on the reliable channel.
    void sendSteps(int peer, std::uint32_t& sent, std::uint32_t upTo);
    // The seat's progress, from its Played or its Command; false, with why set, for a report beyond what it was sent.
    bool takeProgress(Seat& seated, const NetMessage& message, std::string& why);
    // The seat's steps up to upTo not acknowledged, the commands taken from it acknowledged.
    void sendSeatSteps(Seat& seated, std::uint32_t upTo, double now);
    // A step message of steps from `first`, as many as fit up to upTo.
    NetMessage stepsFrom(std::uint32_t first, std::uint32_t upTo) const;
    void notice(const std::string& line);
    // The recording's end line, then its file is given its name once all of it is on the disk; once, at the match's end.
    void finishRecording();
    void checkSilence(double now);
    const char* teamName(int index) const;

    int matchNumber = 0;
    std::string roomName;
    int pace = 1;
    Send sendTo;
    Send sendLossy;
    Log logLine;
    Seat seats[2];
    std::vector<Watcher> watching;
    HostStep host;
    std::unique_ptr<World> world;
    MatchSeeds seeds;
    std::unique_ptr<RecordingFile> recordFile;
    std::unique_ptr<MatchRecorder> recorder;
    // The closed steps that carry something, by step number in increasing order; every other step closed is empty.
    std::vector<std::pair<std::uint32_t, NetMessage::Step>> carried;
    bool started = false;
    bool decided = false;
    // The first decision, kept until takeOutcome hands it over.
    bool outcomeFixed = false;
    bool outcomeTaken = false;
    Outcome outcome;
    bool ended = false;
    std::uint32_t endStep = 0;
    bool endSent[2] = {false, false};
    double simulated = 0.0;
    double lastFed = 0.0;
    ServerFigures* figures = nullptr;
    // When each command waiting in the authority arrived, red's and blue's, in the authority's order; -1 for one the
    // computer gave for a silent seat.
    std::deque<double> arrivals[2];
};
