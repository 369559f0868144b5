#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/HostStep.h"
#include "net/MessageBudget.h"
#include "net/NetMessage.h"
#include "net/NetProtocol.h"
#include "net/Transport.h"

// One side of a match in lockstep, as its callers see it, and what every side shares: the steps ready to play, the
// state hashes compared with the other side's, heartbeats, letting a hostile peer go and playing on alone once the
// peer has left. Each role is a class of its own: HostSession (the host of a two-machine match, red, the step
// authority), and the sides that play the steps an authority closes, built on StepReceiver: JoinSession (the joiner
// of a host, blue), ServerSession (a player of a match server, the team the server gives) and WatchSession (a watcher
// of a server's match). Every side gets the same numbered steps, each with at most one command per team, and each
// player only sends its own team's commands.
//
// Time is passed in (seconds of any steady clock); a session never reads a clock, so headless sides run as fast as
// the slower one allows and tests can drive it step by step. Each role takes its Transport, so tests run it in memory.
//
// Invariants:
// - steps are given to the rules in order 1, 2, 3, ..., each exactly once, and the same step carries the same
//   commands on both sides;
// - a side never plays a step the host has not closed, and the host never closes more than the lead beyond the last
//   step the joiner has played (unless the joiner left);
// - everything a peer sends is checked (decode, type for the moment, team, step window, rate) before use; a fault
//   ends the connection with one line naming it;
// - what it holds is bounded: closed steps by the lead, commands by net::queuedCommands per team, hashes by
//   net::keptHashes.
class LockstepSession {
public:
    enum class State {
        // Host: waiting for a player; joiner: connecting and shaking hands.
        Waiting,
        Playing,
        // The handshake was refused (either side) or the connection failed before it.
        Refused,
        // The peer left or was let go: this side plays on alone, its authority carrying both teams.
        Alone,
        // The two states differ: no step is given any more.
        Desynced,
        // The host ended the session after a last step, and this side has played it.
        Ended,
    };

    struct Settings {
        // Program version and the data files that decide a match, compared in the handshake.
        std::string program;
        std::vector<NetMessage::File> files;
        // Real time: the host closes 60 steps per second of the clock. Otherwise as fast as the lead allows.
        bool realTime = true;
        // Steps the host may close beyond the joiner's last played step.
        std::uint32_t lead = 0;
        // The host's seed for its matches' seeds.
        std::uint32_t seed = 0;
        // A match server's room ("" for the next free player), and the token of a player coming back (0 for none).
        std::string room;
        std::uint64_t token = 0;
        // A server's headless player: the session ends with the first match decided.
        bool oneMatch = false;
        // A side with no state of its own (a load run's blind bot) sends no state hashes and compares none.
        bool reportsHashes = true;
    };

    virtual ~LockstepSession();
    LockstepSession(const LockstepSession&) = delete;
    LockstepSession& operator=(const LockstepSession&) = delete;

    State state() const { return sessionState; }
    // design::redTeam for the host, design::blueTeam for the joiner, the server's choice for a player (0 before its
    // Welcome), 0 for a watcher.
    virtual int team() const = 0;
    int peerTeam() const;
    // The token a server gave this player (0 for none), which brings it back into its match.
    virtual std::uint64_t token() const { return 0; }
    // How many times a server made this side start again from step 1; the world must then start from a fresh state.
    virtual int resyncs() const { return 0; }
    std::uint16_t port() const { return transport->port(); }

    // Network work at time now: events, the handshake, closing the steps that are due (host or alone), progress
    // reports and heartbeats. Waits at most waitMilliseconds for the first event.
    void pump(double now, int waitMilliseconds = 0);
    // A command for team: the player's own (its card keys, its computer, a new match after a win), or, once the peer
    // has left, the peer's team played by the computer here. False when it cannot be carried (the wrong team, a
    // command the team may not give, too many waiting).
    bool submit(int team, int code, std::uint32_t id, double now);
    // The host is told after each step whether the current match is decided, which a new-match command needs.
    void setMatchDecided(bool decided) { matchDecided = decided; }
    // The next step to play, in order; false when none is ready.
    bool nextStep(std::uint32_t& number, NetMessage::Step& step);
    // After playing step `number`: its state hash, compared with the other side's every net::hashInterval steps.
    void played(std::uint32_t number, std::uint64_t hash, double now);
    // Headless: no step is closed after `last`; the host tells the joiner, which ends there too.
    void endAfter(std::uint32_t last);
    // Says goodbye to the peer and waits up to timeoutMilliseconds for it to be delivered.
    void close(int timeoutMilliseconds);

    // What the screen shows about the other side now: "waiting for blue", "blue is not answering", "blue left",
    // "desync at step N: ..." or "" while all is well.
    std::string status(double now) const;
    // Lines for standard output since the last call, in order ("blue left", "desync at step 120", ...).
    std::vector<std::string> takeNews();
    // Whether the other side left (or was let go); its team is then this side's to play.
    bool peerLeft() const { return sessionState == State::Alone; }
    std::uint32_t desyncStep() const { return desyncAt; }
    // The last step played, and the last closed or received.
    std::uint32_t playedSteps() const { return lastPlayed; }
    std::uint32_t knownSteps() const { return lastKnown; }
    // How many steps are ready but not yet played.
    std::size_t readySteps() const { return ready.size(); }
    // Whether this side is catching up on many steps at once (coming back, watching from the start, after a long
    // stall): its player should not act on states that are already past.
    bool catchingUp() const { return ready.size() > 2 * static_cast<std::size_t>(settings.lead); }
    const Transport& link() const { return *transport; }

protected:
    LockstepSession(std::unique_ptr<Transport> transport, const Settings& settings);

    // The role's part of each transport event.
    virtual void connected(int from, double now) = 0;
    virtual void disconnected(int from, double now) = 0;
    // Bytes from a peer: decoded, counted against its budget and handed to fromPeer; a fault lets the peer go.
    virtual void received(const Transport::Event& event, double now);
    // A checked message of the peer; by default, one in play (see inPlay).
    virtual void fromPeer(const NetMessage& message, double now);
    // A message in play that only this role takes; false for a type it may not be sent.
    virtual bool roleMessage(const NetMessage& message, double now) = 0;
    // The timers of pump: by default, a peer silent for net::leftSeconds has left.
    virtual void checkTimers(double now);
    // Whether closing must wait for the peer (the host's lead is used up).
    virtual bool mustWait() const { return false; }
    // The steps just closed here, first numbered `first`, for the role to send on.
    virtual void stepsClosed(const std::vector<NetMessage::Step>& steps, std::uint32_t first, double now);
    // A command of this side's team when no authority is here: sent to the one that is.
    virtual bool forward(int code, std::uint32_t id, double now);
    // After step `number` is played (atEnd: the last of the session): progress for the authority.
    virtual void reportProgress(std::uint32_t number, bool atEnd, double now);
    // Whether the session may end at its last step: the host only once it has told the joiner.
    virtual bool endTold() const { return true; }
    // Whether this side plays on with both teams once the peer has left (a watcher has no team to play).
    virtual bool playsOnAlone() const { return true; }
    // The status while waiting, and the role's part of it while playing.
    virtual std::string waitingStatus() const = 0;
    virtual std::string playingStatus(double now) const = 0;
    virtual std::string peerName() const;

    // A message in play: those every side takes (Hash, Desync, Refuse), then the role's.
    void inPlay(const NetMessage& message, double now);
    // On the reliable channel, and on the lossy one (steps, commands, progress: see net::channelCount).
    void send(int to, const NetMessage& message);
    void sendLossy(int to, const NetMessage& message);
    // The last step the peer may know of, which bounds the steps of its hashes and desyncs: by default the last known
    // here (an authority); a receiver's authority may be ahead of the steps that reached it.
    virtual std::uint32_t peerMayKnow() const { return lastKnown; }
    // Ends the connection with the peer for a fault, told in one line.
    void letGo(const std::string& why, double now);
    // The peer is gone: this side plays on with an authority of its own.
    void goAlone(const std::string& line, double now);
    void news(const std::string& line);
    std::string ownName() const;
    // Whether a new-match command starts one now: the current match is decided and no start is waiting to be played.
    bool mayStartNextMatch() const;
    // The steps a side that plays on alone closes in one call: a lead's worth, a second at least.
    std::uint32_t mostPerCall() const;

    std::unique_ptr<Transport> transport;
    Settings settings;
    State sessionState = State::Waiting;
    // The host's from the start; another side's once the host has left.
    std::unique_ptr<HostStep> host;
    // The peer's slot (-1 for none).
    int peer = -1;
    double lastHeard = 0.0;
    double lastSent = 0.0;
    // Closed (or received) and not yet played.
    std::deque<std::pair<std::uint32_t, NetMessage::Step>> ready;
    std::uint32_t lastKnown = 0;
    std::uint32_t lastPlayed = 0;
    std::uint32_t endStep = 0;
    bool endKnown = false;
    // Closing waits for the peer (the host's lead is used up).
    bool blocked = false;
    bool matchDecided = false;
    // The last step closed here that starts a match (host or alone).
    std::uint32_t lastStartClosed = 0;
    // State hashes by step: this side's and the peer's, the most recent kept.
    std::map<std::uint32_t, std::uint64_t> ownHashes;
    std::map<std::uint32_t, std::uint64_t> peerHashes;
    std::uint32_t desyncAt = 0;
    std::string leftLine;
    std::string refusal;
    // What the peer may still send.
    MessageBudget budget;
    // The last command id of the peer's team taken here (an authority's), which every Steps and Played acknowledges.
    std::uint32_t ackedId = 0;

private:
    void closeDueSteps(double now);
    void compareHashes(std::uint32_t step);
    void desync(std::uint32_t step, bool tell);

    std::vector<std::string> pendingNews;
};
