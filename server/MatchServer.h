#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/MessageBudget.h"
#include "net/NetEndpoint.h"
#include "net/NetMessage.h"
#include "net/NetProtocol.h"
#include "server/FrontDesk.h"
#include "server/ServerFigures.h"
#include "server/ServerMatch.h"

class PlayerStore;
class ResultKeeper;
class RulesData;

// The match server: pairs players by room (or, for a quick match, the waiting players nearest in rating, within a
// window that widens as they wait), runs every match itself (ServerMatch), lets watchers follow a room's match and
// brings players back by their tokens. Who waits where, which match a token or a room's watcher belongs to and the
// match numbers are its front desk's (FrontDesk); with a store (PlayerStore), decided matches are kept and rated there
// (ResultKeeper) and queries of it are answered; seat tokens and match seeds come from the system's generator
// (SystemRandom). One thread; time is passed in. Writes one line per event (see takeLog) for the system journal.
//
// Invariants: every peer is in exactly one state (shaking hands, waiting, seated, watching, fetching); a peer's bytes are
// checked before use and a fault ends only that peer's connection; what the server holds grows only with the
// matches it runs (at most maxMatches) and the peers ENet admits (at most maxPeers, perAddress from one address,
// 64 shaking hands at once, each for 5 s at most).
class MatchServer {
public:
    struct Settings {
        std::string address = "0.0.0.0";
        std::uint16_t port = net::defaultPort;
        // Each match is recorded there when set (server/RecordFolder).
        std::string recordFolder;
        int maxMatches = 500;
        int maxPeers = 4000;
        int perAddress = 8;
        // Real-time matches run this many times as fast as the clock (tests and load runs; 1 for people).
        int pace = 1;
        // The store of players, ratings and matches (SQLite) when set; none without it.
        std::string database;
        std::string program;
        std::vector<NetMessage::File> files;
    };

    // Listens, with a LocalFrontDesk of the record folder (match numbers start after its highest recording); null
    // with why set when it cannot, or when the record folder (made when missing) cannot be written in.
    static std::unique_ptr<MatchServer> start(const RulesData& data, const Settings& settings, std::string& why);
    // The same with the front desk given.
    static std::unique_ptr<MatchServer> start(const RulesData& data, const Settings& settings,
                                              std::unique_ptr<FrontDesk> desk, std::string& why);
    // The same with the store given (none: the settings' database, if any, is opened).
    static std::unique_ptr<MatchServer> start(const RulesData& data, const Settings& settings,
                                              std::unique_ptr<FrontDesk> desk, std::unique_ptr<PlayerStore> store,
                                              std::string& why);

    // Ends the matches still running, as stopMatches does.
    ~MatchServer();
    MatchServer(const MatchServer&) = delete;
    MatchServer& operator=(const MatchServer&) = delete;

    std::uint16_t port() const { return endpoint->port(); }
    // Waits for something to arrive, without handling it (pump does), until the next step of a match is due or for at
    // most longestSeconds.
    void wait(double now, double longestSeconds);
    // One round: network events (waiting at most waitMilliseconds for the first), then every match's due steps.
    void pump(double now, int waitMilliseconds);
    // The round's steps went out at now (for the figures: the time commands spent in the server, the round's length).
    void roundDone(double now);
    // The "figures:" line of the period since the last one (see ServerFigures); usage brings what the system says of
    // the process, the server adds its own counts. startFigures begins the first period.
    void startFigures(double now, ServerFigures::Usage usage);
    std::string figuresLine(double now, ServerFigures::Usage usage);
    // The event lines since the last call.
    std::vector<std::string> takeLog();
    std::size_t matchCount() const { return running.size(); }
    // Ends every running match where it stands, its recording finished there; a recording that cannot be written
    // says so in the log. For a server that stops.
    void stopMatches();
    // Processor seconds the matches' worlds took so far (running and closed), and the number of the last match started
    // (or recorded before).
    double simulationSeconds() const;
    int matchesStarted() const { return desk->lastMatchNumber(); }
    // Results and players waiting for a store that refused them (0 without a store).
    std::size_t resultsWaiting() const;

private:
    struct Peer {
        enum class Kind { None, Handshaking, Waiting, Seated, Watching, Fetching };
        Kind kind = Kind::None;
        double since = 0.0;
        int match = 0;
        int seat = 0;
        std::uint8_t flags = 0;
        MessageBudget budget;
        // The player's Ed25519 public key and shown name, once it proved them ("" until then).
        std::string identity;
        std::string shownName;
        // A fetch: the recording's path and size, the bytes sent, the chunks sent and those the asker got.
        std::string fetchPath;
        std::uint64_t fetchSize = 0;
        std::uint64_t fetchSent = 0;
        std::uint32_t chunksSent = 0;
        std::uint32_t chunksGot = 0;
    };

    MatchServer(const RulesData& data, const Settings& settings, std::unique_ptr<NetEndpoint> endpoint,
                std::unique_ptr<FrontDesk> desk);

    void handle(const NetEndpoint::Event& event, double now);
    // A Hello: refused when its program or files differ, else the peer watches, comes back to its seat or seeks a match.
    void hello(int peer, const NetMessage& message, double now);
    // Follows the room's latest match that still plays, or is refused when none does.
    void watch(int peer, const NetMessage& message, double now);
    // Takes the seat the message's token was given for, in a match still running; false when there is none.
    bool rejoin(int peer, const NetMessage& message, double now);
    // Plays the one waiting in the message's room, or waits there.
    void seek(int peer, const NetMessage& message, double now);
    void pair(int first, int second, const std::string& room, double now);
    // Pairs the quick-match waiters that may play now (LocalFrontDesk: by rating, within a window that widens).
    void pairQuick(double now);
    // The peer's rating for the quick match: its stored one, or a new player's.
    double ratingOf(int peer);
    // The match's outcome goes to the store.
    void keepOutcome(ServerMatch& match, const ServerMatch::Outcome& outcome);
    // A Query in place of a Hello: answered, then the connection is closed.
    void query(int peer, const NetMessage& message, double now);
    void answerLeaderboard(int peer, const NetMessage& message);
    void answerHistory(int peer, const NetMessage& message);
    void startFetch(int peer, const NetMessage& message, double now);
    // Sends the fetcher's next chunks, up to net::fetchWindowChunks beyond what it said it got; the end after the last.
    void sendChunks(int peer);
    // Sends the answer's end (count rows or bytes) and closes the connection.
    void endAnswer(int peer, std::uint64_t count);
    // Refuses the peer with why, telling the log.
    void refuse(int peer, const std::string& why);
    void letGo(int peer, const std::string& why);
    void forget(int peer, double now);
    void send(int peer, const NetMessage& message);
    void log(const std::string& line);
    Peer& peerAt(int peer);
    // The steps sent to a watcher so far (0 for any other peer), which earn it messages to send.
    std::uint32_t watcherSent(int peer, const Peer& known);
    std::string describe(int peer);
    // usage with the server's own counts added: its worlds' processor time, its matches and watchers.
    ServerFigures::Usage withOwnCounts(ServerFigures::Usage usage) const;

    const RulesData* data = nullptr;
    Settings settings;
    std::unique_ptr<NetEndpoint> endpoint;
    std::vector<Peer> peers;
    std::unique_ptr<FrontDesk> desk;
    std::map<int, std::unique_ptr<ServerMatch>> running;
    std::unique_ptr<PlayerStore> store;
    std::unique_ptr<ResultKeeper> keeper;
    // When each running match began, in seconds since 1970, for the store.
    std::map<int, std::int64_t> beganAt;
    int handshakes = 0;
    int fetches = 0;
    double lastQuickLook = 0.0;
    double simulated = 0.0;
    std::vector<std::string> lines;
    ServerFigures figures;
    double roundBegan = 0.0;
};
