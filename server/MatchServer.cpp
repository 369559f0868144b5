/*
 * Runs many two-player matches over one network endpoint, driven by a caller that calls pump round
 * after round. A connection starts as Handshaking in its slot of peers, and its first message
 * makes it a waiting or seated player, a watcher or a fetcher, or gets it one answer. The desk
 * knows who waits and which token names which seat, running owns the matches, and the handshakes
 * and fetches counters follow the kinds of the slots. These have to agree, so a slot is given up
 * through forget, or reset directly only where nothing is left to undo.
 */
#include "server/MatchServer.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <fstream>

#include <sys/stat.h>

#include "net/MatchFiles.h"
#include "net/NetProtocol.h"
#include "server/LocalFrontDesk.h"
#include "server/RecordFolder.h"
#include "server/ResultKeeper.h"
#include "store/SqliteStore.h"
#include "server/SystemRandom.h"

namespace {

// Connections still shaking hands at once; more are let go at once.
const int kMostHandshakes = 64;
// The most events one pump handles, and passes of ENet's reading it makes, so that a flood cannot hold the matches'
// steps back.
const int kMostEventsPerPump = 4000;
const int kMostPassesPerPump = 16;
// Recordings sent at once; more fetchers are refused until one is done.
const int kMostFetches = 16;
// Seconds between two looks for quick-match waiters whose window has widened enough to pair.
const double kQuickLookSeconds = 0.25;

static_assert(net::maximumAnswerRows == PlayerStore::mostRows, "an answer holds a store's page");

std::int64_t wallSeconds()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

// The key a query names: 64 hex digits; false for anything else.
bool hexKey(const std::string& text, PlayerStore::Key& key)
{
    if (text.size() != key.size() * 2)
        return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        unsigned value = 0;
        for (int half = 0; half < 2; ++half) {
            // Two digits make a byte, the high half first: "a7" gives 10 * 16 + 7 = 167. The cast
            // matters because tolower is undefined for negative chars. A bad digit leaves the key
            // partly written, so it may be used only after true.
            const char digit = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i * 2 + half])));
            if (digit >= '0' && digit <= '9')
                value = value * 16 + static_cast<unsigned>(digit - '0');
            else if (digit >= 'a' && digit <= 'f')
                value = value * 16 + static_cast<unsigned>(digit - 'a' + 10);
            else
                return false;
        }
        key[i] = static_cast<std::uint8_t>(value);
    }
    return true;
}

NetMessage::Side sideOf(const PlayerStore::Key& key, const std::string& name, const Glicko2::Rating& before,
                        const Glicko2::Rating& after)
{
    NetMessage::Side side;
    side.key.assign(key.begin(), key.end());
    side.name = name;
    side.ratingBefore = before.rating;
    side.deviationBefore = before.deviation;
    side.ratingAfter = after.rating;
    side.deviationAfter = after.deviation;
    return side;
}

}  // namespace

// The rules are kept by pointer and have to outlive the server. peers gets a slot for each
// connection number from 0 to maxPeers - 1 and is never resized below, so a Peer& stays valid
// across calls that change other slots.
MatchServer::MatchServer(const RulesData& rulesData, const Settings& serverSettings,
                         std::unique_ptr<NetEndpoint> link, std::unique_ptr<FrontDesk> frontDesk)
    : data(&rulesData), settings(serverSettings), endpoint(std::move(link)),
      peers(static_cast<std::size_t>(serverSettings.maxPeers)), desk(std::move(frontDesk))
{}

MatchServer::~MatchServer()
{
    // The matches hold callbacks into this server and a pointer to its figures, so they have to go
    // before its members do.
    stopMatches();
}

void MatchServer::stopMatches()
{
    running.clear();
}

std::unique_ptr<MatchServer> MatchServer::start(const RulesData& data, const Settings& settings, std::string& why)
{
    return start(data, settings, std::make_unique<LocalFrontDesk>(settings.recordFolder), why);
}

std::unique_ptr<MatchServer> MatchServer::start(const RulesData& data, const Settings& settings,
                                                std::unique_ptr<FrontDesk> desk, std::string& why)
{
    return start(data, settings, std::move(desk), nullptr, why);
}

// Makes what can fail before the server itself, and returns null at the first failure. A store
// passed in is used as it is; otherwise settings.database names one to open. With neither, the
// server keeps no results and refuses leaderboard and history queries.
std::unique_ptr<MatchServer> MatchServer::start(const RulesData& data, const Settings& settings,
                                                std::unique_ptr<FrontDesk> desk, std::unique_ptr<PlayerStore> store,
                                                std::string& why)
{
    if (!SystemRandom::ready(why))
        return nullptr;
    if (store == nullptr && !settings.database.empty()) {
        store = SqliteStore::open(settings.database, why);
        if (store == nullptr)
            return nullptr;
    }
    bool madeFolder = false;
    if (!settings.recordFolder.empty() && !RecordFolder::prepare(settings.recordFolder, madeFolder, why))
        return nullptr;
    std::unique_ptr<NetEndpoint> link =
        NetEndpoint::listen(settings.address, settings.port, settings.maxPeers, settings.perAddress, why);
    if (link == nullptr)
        return nullptr;
    std::unique_ptr<MatchServer> server(new MatchServer(data, settings, std::move(link), std::move(desk)));
    if (store != nullptr) {
        server->store = std::move(store);
        // The keeper's log calls use this address. Returning the unique_ptr moves only the
        // pointer, not the server, so the address stays right.
        MatchServer* owner = server.get();
        server->keeper =
            std::make_unique<ResultKeeper>(*server->store, [owner](const std::string& line) { owner->log(line); });
    }
    if (madeFolder)
        server->log("made the record folder " + settings.recordFolder);
    return server;
}

std::size_t MatchServer::resultsWaiting() const
{
    return keeper == nullptr ? 0 : keeper->waiting();
}

std::vector<std::string> MatchServer::takeLog()
{
    std::vector<std::string> taken;
    taken.swap(lines);
    return taken;
}

void MatchServer::log(const std::string& line)
{
    lines.push_back(line);
}

MatchServer::Peer& MatchServer::peerAt(int peer)
{
    // No range check here: peer has to be a slot number, which pump checks for each event before
    // handle sees it.
    return peers[static_cast<std::size_t>(peer)];
}

std::string MatchServer::describe(int peer)
{
    const Peer& known = peerAt(peer);
    const std::string address = endpoint->address(peer);
    if (known.kind == Peer::Kind::Seated)
        return "match " + std::to_string(known.match) + " " + (known.seat == 0 ? "red" : "blue") + " (" + address + ")";
    if (known.kind == Peer::Kind::Fetching)
        return "a fetcher (" + address + ")";
    if (known.kind == Peer::Kind::Watching)
        return "a watcher of match " + std::to_string(known.match) + " (" + address + ")";
    return address;
}

void MatchServer::send(int peer, const NetMessage& message)
{
    endpoint->send(peer, NetMessage::encode(message));
}

void MatchServer::wait(double now, double longestSeconds)
{
    double until = now + longestSeconds;
    // The match due soonest shortens the sleep: at now = 10 with longestSeconds 0.5 and a step due
    // at 10.02, the wait is 0.02 s.
    for (const auto& entry : running)
        until = std::min(until, entry.second->nextDueAt());
    endpoint->wait(until - now);
}

void MatchServer::roundDone(double now)
{
    figures.roundDone(roundBegan, now);
}

double MatchServer::simulationSeconds() const
{
    // simulated holds the seconds of the matches pump has closed, so the total does not drop when
    // one of them leaves running.
    double total = simulated;
    for (const auto& entry : running)
        total += entry.second->simulationSeconds();
    return total;
}

ServerFigures::Usage MatchServer::withOwnCounts(ServerFigures::Usage usage) const
{
    usage.worldSeconds = simulationSeconds();
    usage.matches = running.size();
    usage.watchers = 0;
    for (const auto& entry : running)
        usage.watchers += entry.second->watchers().size();
    return usage;
}

void MatchServer::startFigures(double now, ServerFigures::Usage usage)
{
    figures.start(now, withOwnCounts(usage));
}

std::string MatchServer::figuresLine(double now, ServerFigures::Usage usage)
{
    return figures.line(now, withOwnCounts(usage));
}

// One round of the server: network events first, so that what players sent reaches the matches
// before they advance, then timeouts, quick pairing and the keeper's retries, then the matches'
// steps and what goes out to players and watchers.
void MatchServer::pump(double now, int waitMilliseconds)
{
    roundBegan = now;
    // A pass of ENet's network work reads up to 256 datagrams and looks at every peer slot; then the events it
    // brought. Passes go on while datagrams wait (a busy server's rounds are further apart), up to a bound.
    NetEndpoint::Event event;
    int handled = 0;
    for (int pass = 0; pass < kMostPassesPerPump && handled < kMostEventsPerPump; ++pass) {
        // Only the first pass may wait; later ones pick up what is already there.
        bool got = endpoint->poll(event, pass == 0 ? waitMilliseconds : 0);
        for (; got && handled < kMostEventsPerPump; ++handled) {
            if (event.peer >= 0 && event.peer < settings.maxPeers)
                handle(event, now);
            got = endpoint->pollRead(event);
        }
        if (!endpoint->readable())
            break;
    }

    // Only while someone shakes hands: with thousands of peer slots, this look is not for every round.
    for (int peer = 0; (handshakes > 0 || fetches > 0) && peer < settings.maxPeers; ++peer) {
        Peer& known = peerAt(peer);
        // forget leaves the slot at None, so the fetcher test below then fails for the same peer.
        // That test's log line has to come before its forget, because describe reads the slot.
        if (known.kind == Peer::Kind::Handshaking && now - known.since > net::handshakeSeconds) {
            log(endpoint->address(peer) + " disconnected: no handshake within 5 s");
            endpoint->drop(peer);
            forget(peer, now);
        }
        if (known.kind == Peer::Kind::Fetching && now - known.since > net::querySeconds) {
            log(describe(peer) + " disconnected: no whole recording within 20 s");
            endpoint->drop(peer);
            forget(peer, now);
        }
    }
    // A player's window widens without any message arriving, so pairs have to be looked for by the
    // clock as well as when someone joins.
    if (now - lastQuickLook >= kQuickLookSeconds) {
        lastQuickLook = now;
        pairQuick(now);
    }
    if (keeper != nullptr)
        keeper->retry(now);

    for (auto it = running.begin(); it != running.end();) {
        ServerMatch& match = *it->second;
        match.advance(now);
        ServerMatch::Outcome outcome;
        // Asked for in each round, before the test for finished, so that an outcome reached in the
        // match's last round is still kept before the match is erased.
        if (match.takeOutcome(outcome))
            keepOutcome(match, outcome);
        if (!match.finished()) {
            ++it;
            continue;
        }
        match.feedWatchers(now, true);
        // Everything is sent: the players and watchers are let go once it is delivered.
        for (int peer = 0; peer < settings.maxPeers; ++peer) {
            Peer& known = peerAt(peer);
            if ((known.kind == Peer::Kind::Seated || known.kind == Peer::Kind::Watching) && known.match == it->first) {
                endpoint->disconnect(peer);
                // Reset directly, not through forget, which would report the seat or watcher as
                // gone to a match that is being closed. A later Disconnected event then finds a
                // slot of kind None and has nothing to undo.
                known = Peer();
            }
        }
        simulated += match.simulationSeconds();
        desk->closed(it->first);
        beganAt.erase(it->first);
        log("match " + std::to_string(it->first) + ": closed");
        // Last, because match and it->first refer to the entry erased here; erase returns the next
        // one to look at.
        it = running.erase(it);
    }
    // The players' steps go out first; the watchers', 2 s behind anyway, after them.
    endpoint->flush();
    bool fed = false;
    // feedWatchers stands before the ||, so that it runs for every match even when an earlier one
    // has already fed something.
    for (auto& entry : running)
        fed = entry.second->feedWatchers(now, false) || fed;
    if (fed)
        endpoint->flush();
}

// Treats an event by what the slot is doing. A new connection starts as Handshaking, and its first
// message must be a Hello or a Query; after that the kind decides which messages are accepted, and
// one that does not fit ends the connection. A slot of kind None ignores what it can decode.
void MatchServer::handle(const NetEndpoint::Event& event, double now)
{
    using Kind = NetEndpoint::Event::Kind;
    Peer& known = peerAt(event.peer);
    if (event.kind == Kind::Connected) {
        // Dropped before the slot is touched or counted: handshakes counts only slots whose kind
        // is Handshaking, and forget counts down by that kind.
        if (handshakes >= kMostHandshakes) {
            endpoint->drop(event.peer);
            return;
        }
        known = Peer();
        known.kind = Peer::Kind::Handshaking;
        known.since = now;
        known.budget.start(now, 0);
        ++handshakes;
        return;
    }
    if (event.kind == Kind::Disconnected) {
        if (known.kind == Peer::Kind::Seated)
            log(describe(event.peer) + " disconnected");
        forget(event.peer, now);
        return;
    }

    NetMessage message;
    std::string why;
    if (!NetMessage::decode(event.bytes.data(), event.bytes.size(), message, why)) {
        letGo(event.peer, "sent " + why);
        return;
    }
    switch (known.kind) {
    case Peer::Kind::Handshaking:
        if (message.type == NetMessage::Type::Query) {
            query(event.peer, message, now);
            return;
        }
        if (message.type != NetMessage::Type::Hello) {
            letGo(event.peer, std::string("sent a ") + NetMessage::typeName(message.type) + " message before its Hello");
            return;
        }
        hello(event.peer, message, now);
        return;
    case Peer::Kind::Seated: {
        const auto match = running.find(known.match);
        if (match == running.end())
            return;
        if (!match->second->fromSeat(known.seat, message, now, why))
            letGo(event.peer, why);
        return;
    }
    case Peer::Kind::Waiting:
    case Peer::Kind::Watching:
        if (!known.budget.spend(now, watcherSent(event.peer, known))) {
            letGo(event.peer, "sent too many messages");
            return;
        }
        // Waiting players and watchers only say they are there, and watchers what they played.
        if (message.type != NetMessage::Type::Played && message.type != NetMessage::Type::Hash)
            letGo(event.peer, std::string("sent a ") + NetMessage::typeName(message.type) +
                                  " message, which it may not send now");
        return;
    case Peer::Kind::Fetching:
        if (!known.budget.spend(now, known.chunksSent)) {
            letGo(event.peer, "sent too many messages");
            return;
        }
        // A fetcher only says how many chunks it got.
        if (message.type != NetMessage::Type::Played || message.step > known.chunksSent) {
            letGo(event.peer, std::string("sent a ") + NetMessage::typeName(message.type) +
                                  " message, which it may not send now");
            return;
        }
        // step is at most chunksSent here, so chunksSent - chunksGot cannot go below zero in
        // sendChunks; the max keeps an older, smaller count from taking back what was already
        // acknowledged.
        known.chunksGot = std::max(known.chunksGot, message.step);
        sendChunks(event.peer);
        return;
    case Peer::Kind::None:
        return;
    }
}

// Takes the first message of a player or watcher. When program and files show no differences, the
// peer becomes a watcher, or goes back to the seat its token names, or looks for an opponent as a
// new player, tried in that order.
void MatchServer::hello(int peer, const NetMessage& message, double now)
{
    Peer& known = peerAt(peer);
    // Both steps go together: with the kind at None, the Disconnected event that follows a refusal
    // cannot count handshakes down a second time.
    --handshakes;
    known.kind = Peer::Kind::None;
    const std::string differences = net::handshakeDifferences(message, settings.program, settings.files);
    if (!differences.empty()) {
        refuse(peer, differences);
        return;
    }
    if ((message.flags & NetMessage::watches) != 0) {
        watch(peer, message, now);
        return;
    }
    // A token of a match that is over: the player is simply a new one.
    if (message.token != 0 && rejoin(peer, message, now))
        return;
    seek(peer, message, now);
}

// Turns away a peer whose slot is already None, as its callers see to; the slot and the counters
// stay as they are. For a peer that still waits, plays, watches or fetches, letGo is the one to
// use, since it undoes that as well.
void MatchServer::refuse(int peer, const std::string& why)
{
    const std::string address = endpoint->address(peer);
    NetMessage refusal;
    refusal.type = NetMessage::Type::Refuse;
    refusal.reason = why;
    send(peer, refusal);
    endpoint->disconnect(peer);
    log("refused " + address + ": " + why);
}

void MatchServer::watch(int peer, const NetMessage& message, double now)
{
    for (const int number : desk->matchesIn(message.room)) {
        const auto match = running.find(number);
        // The desk may name a match that this server is not running, or one that has finished but
        // is not closed yet; the next older one is tried instead.
        if (match == running.end() || match->second->finished())
            continue;
        match->second->addWatcher(peer, now);
        Peer& known = peerAt(peer);
        known.kind = Peer::Kind::Watching;
        known.match = number;
        known.budget.start(now, 0);
        NetMessage welcome;
        welcome.type = NetMessage::Type::Welcome;
        // Team 0 tells a watcher from the players, who get 1 for red and 2 for blue.
        welcome.team = 0;
        send(peer, welcome);
        log(endpoint->address(peer) + " watches match " + std::to_string(number));
        return;
    }
    refuse(peer, "no match is running in room \"" + message.room + "\"");
}

// Gives a returning player its old seat. False leaves everything unchanged, and hello then treats
// the player as a new one.
bool MatchServer::rejoin(int peer, const NetMessage& message, double now)
{
    int number = 0;
    int index = 0;
    if (!desk->seatOf(message.token, number, index))
        return false;
    const auto match = running.find(number);
    if (match == running.end())
        return false;
    ServerMatch::Seat& seat = match->second->seat(index);
    if (seat.token != message.token || seat.left)
        return false;
    // A connection the seat still had is a dead one: the player is here again.
    if (seat.peer >= 0 && seat.peer != peer) {
        endpoint->drop(seat.peer);
        // Not through forget: that would report the seat as gone just as its player takes it back.
        peerAt(seat.peer) = Peer();
    }
    Peer& known = peerAt(peer);
    known.kind = Peer::Kind::Seated;
    known.match = number;
    known.seat = index;
    NetMessage welcome;
    welcome.type = NetMessage::Type::Welcome;
    welcome.team = static_cast<std::uint8_t>(index + 1);
    welcome.token = seat.token;
    send(peer, welcome);
    seat.fast = (message.flags & NetMessage::playsFast) != 0;
    seat.oneMatch = (message.flags & NetMessage::playsOneMatch) != 0;
    match->second->seatBack(index, peer, endpoint->address(peer), now);
    return true;
}

// Finds an opponent or starts to wait. An empty room means a quick match, paired by rating; in a
// named room the second player to come is paired with the first at once. The slot gets its flags
// either way, because pair copies them into the seat.
void MatchServer::seek(int peer, const NetMessage& message, double now)
{
    Peer& known = peerAt(peer);
    const std::string address = endpoint->address(peer);
    if (message.room.empty()) {
        desk->waitQuick(peer, ratingOf(peer), now);
        known.kind = Peer::Kind::Waiting;
        known.flags = message.flags;
        known.since = now;
        known.budget.start(now, 0);
        log(address + " waits for a quick match");
        // The slot has to be Waiting by now, since pairQuick throws out players of another kind.
        // Looking at once spares the wait for the next timed look.
        pairQuick(now);
        return;
    }
    const int first = desk->waiter(message.room);
    // A waiter that is this same connection, or whose slot is no longer Waiting, is no opponent;
    // the desk->wait below then replaces it.
    if (first >= 0 && first != peer && peerAt(first).kind == Peer::Kind::Waiting) {
        desk->stopWaiting(first);
        known.flags = message.flags;
        if (static_cast<int>(running.size()) >= settings.maxMatches) {
            NetMessage refusal;
            refusal.type = NetMessage::Type::Refuse;
            refusal.reason = "the server is full";
            for (int player : {first, peer}) {
                send(player, refusal);
                endpoint->disconnect(player);
                peerAt(player) = Peer();
            }
            log("refused " + address + " and " + endpoint->address(first) + ": the server is full");
            return;
        }
        pair(first, peer, message.room, now);
        return;
    }
    desk->wait(message.room, peer);
    known.kind = Peer::Kind::Waiting;
    known.flags = message.flags;
    known.since = now;
    known.budget.start(now, 0);
    log(address + (message.room.empty() ? " waits for a quick match" : " waits in room \"" + message.room + "\""));
}

double MatchServer::ratingOf(int peer)
{
    const Peer& known = peerAt(peer);
    PlayerStore::Key key = {};
    // Without a store, without an identity of a key's length, for an unknown player and when the
    // store fails, the start rating is used, so that the player can still be paired.
    if (store == nullptr || known.identity.size() != key.size())
        return Glicko2::startRating;
    std::copy(known.identity.begin(), known.identity.end(), key.begin());
    std::string why;
    const std::optional<PlayerStore::Player> found = store->player(key, why);
    return found ? found->rating.rating : Glicko2::startRating;
}

void MatchServer::pairQuick(double now)
{
    int first = -1;
    int second = -1;
    // Each pass takes two waiters off the queue (or one that is no longer waiting), so the loop ends.
    while (desk->quickPair(now, first, second)) {
        bool stale = false;
        for (const int player : {first, second}) {
            // A player the desk still lists though its slot has moved on is only taken off; the
            // other one stays queued and may be paired in a later pass.
            if (peerAt(player).kind != Peer::Kind::Waiting) {
                desk->stopWaiting(player);
                stale = true;
            }
        }
        if (stale)
            continue;
        desk->stopWaiting(first);
        desk->stopWaiting(second);
        // Tested for each pair, because a pair made in this loop adds to running. With maxMatches
        // 10 and 9 running, the first pair plays and the second is refused.
        if (static_cast<int>(running.size()) >= settings.maxMatches) {
            NetMessage refusal;
            refusal.type = NetMessage::Type::Refuse;
            refusal.reason = "the server is full";
            const std::string addresses = endpoint->address(second) + " and " + endpoint->address(first);
            for (int player : {first, second}) {
                send(player, refusal);
                endpoint->disconnect(player);
                peerAt(player) = Peer();
            }
            log("refused " + addresses + ": the server is full");
            continue;
        }
        pair(first, second, "", now);
    }
}

void MatchServer::keepOutcome(ServerMatch& match, const ServerMatch::Outcome& outcome)
{
    if (keeper == nullptr)
        return;
    // beganAt still has the match, as pump erases the entry only after the outcome is kept. Were
    // there none, the match would be stored as begun when it ended. recording is the bare file
    // name, without the folder.
    const auto began = beganAt.find(match.number());
    const std::int64_t ended = wallSeconds();
    const std::string recording =
        settings.recordFolder.empty() ? std::string() : "match-" + std::to_string(match.number()) + ".rec";
    keeper->decided(ResultKeeper::resultOf(match, outcome, began != beganAt.end() ? began->second : ended, ended,
                                           recording),
                    roundBegan);
}

// Answers a question from a connection that does not become a player. Only the protocol has to
// agree, not program and files as for a Hello. Fetching comes before the test for a store, since
// recordings lie in a folder and need none.
void MatchServer::query(int peer, const NetMessage& message, double now)
{
    Peer& known = peerAt(peer);
    --handshakes;
    known.kind = Peer::Kind::None;
    if (message.protocol != net::protocolVersion) {
        refuse(peer, "protocol " + std::to_string(message.protocol) + ", the server speaks " +
                         std::to_string(net::protocolVersion));
        return;
    }
    if (message.query == NetMessage::asksFetch) {
        startFetch(peer, message, now);
        return;
    }
    if (store == nullptr) {
        refuse(peer, "the server keeps no store of players and matches");
        return;
    }
    if (message.query == NetMessage::asksLeaderboard)
        answerLeaderboard(peer, message);
    else
        answerHistory(peer, message);
}

void MatchServer::answerLeaderboard(int peer, const NetMessage& message)
{
    std::string why;
    // The number asked for is unsigned 64-bit: from 2^63 on, a plain cast would turn negative.
    // Stopping at half the largest value also leaves room to add to the offset.
    const std::int64_t offset = message.number > static_cast<std::uint64_t>(INT64_MAX / 2)
        ? INT64_MAX / 2
        : static_cast<std::int64_t>(message.number);
    const auto rows = store->leaderboard(message.count, offset, why);
    if (!rows) {
        log("store: " + why);
        refuse(peer, "the store cannot be read now");
        return;
    }
    for (const PlayerStore::Standing& row : *rows) {
        NetMessage standing;
        standing.type = NetMessage::Type::Standing;
        standing.number = static_cast<std::uint64_t>(row.rank);
        Glicko2::Rating rating;
        rating.rating = row.rating;
        rating.deviation = row.deviation;
        standing.sides[0] = sideOf(row.key, row.name, rating, rating);
        standing.games = static_cast<std::uint64_t>(row.games);
        standing.wins = static_cast<std::uint64_t>(row.wins);
        send(peer, standing);
    }
    endAnswer(peer, rows->size());
}

// An empty player asks for matches without naming anyone; otherwise the text is a whole key in
// hex, or a name and a fingerprint. The fingerprint is needed because a name can belong to several
// players.
void MatchServer::answerHistory(int peer, const NetMessage& message)
{
    std::string why;
    std::optional<PlayerStore::Key> player;
    if (!message.player.empty()) {
        PlayerStore::Key key = {};
        // The last '#' parts the name from the fingerprint, so a name may hold one itself:
        // "red#fox#1f" is the name "red#fox" with the fingerprint "1f".
        const std::size_t mark = message.player.rfind('#');
        if (hexKey(message.player, key)) {
            player = key;
        } else if (mark != std::string::npos) {
            const auto named = store->playersNamed(message.player.substr(0, mark), why);
            if (!named) {
                log("store: " + why);
                refuse(peer, "the store cannot be read now");
                return;
            }
            for (const PlayerStore::Player& found : *named) {
                if (PlayerIdentity::fingerprint(found.key) == message.player.substr(mark + 1))
                    player = found.key;
            }
        }
        if (!player) {
            refuse(peer, "no player " + message.player + " is known");
            return;
        }
    }
    const auto rows = store->history(player, message.count, why);
    if (!rows) {
        log("store: " + why);
        refuse(peer, "the store cannot be read now");
        return;
    }
    for (const PlayerStore::Match& row : *rows) {
        NetMessage kept;
        kept.type = NetMessage::Type::MatchRow;
        kept.number = static_cast<std::uint64_t>(row.number);
        kept.rated = row.rated;
        kept.startTime = row.startTime;
        kept.endTime = row.endTime;
        kept.winner = row.winner == PlayerStore::Winner::first    ? NetMessage::firstWon
                      : row.winner == PlayerStore::Winner::second ? NetMessage::secondWon
                                                                  : NetMessage::noneWon;
        kept.length = static_cast<std::uint64_t>(row.steps);
        kept.recording = row.recording;
        kept.sides[0] = sideOf(row.first.key, row.first.name, row.first.before, row.first.after);
        kept.sides[1] = sideOf(row.second.key, row.second.name, row.second.before, row.second.after);
        send(peer, kept);
    }
    endAnswer(peer, rows->size());
}

void MatchServer::startFetch(int peer, const NetMessage& message, double now)
{
    const std::string name = "match-" + std::to_string(message.number) + ".rec";
    if (settings.recordFolder.empty()) {
        refuse(peer, "the server keeps no recordings");
        return;
    }
    // Since lastMatchNumber is an int, a number that passes this test fits the cast to int below.
    // The path is built from the number alone.
    if (message.number < 1 || message.number > static_cast<std::uint64_t>(desk->lastMatchNumber())) {
        refuse(peer, "no recording " + name + " is here");
        return;
    }
    if (fetches >= kMostFetches) {
        refuse(peer, "the server is busy sending recordings; try again soon");
        return;
    }
    const std::string path = RecordFolder::recordingPath(settings.recordFolder, static_cast<int>(message.number));
    struct stat status {};
    // Only a whole recording has its name: one still written is a .part file.
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        refuse(peer, "no recording " + name + " is here (its match may still be playing)");
        return;
    }
    if (static_cast<std::uint64_t>(status.st_size) > net::maximumRecordingBytes) {
        refuse(peer, "the recording " + name + " is larger than " + std::to_string(net::maximumRecordingBytes) +
                         " bytes");
        return;
    }
    // From here on forget counts fetches down, so the kind and the count are set together, after
    // the last test that can refuse.
    Peer& known = peerAt(peer);
    known.kind = Peer::Kind::Fetching;
    known.since = now;
    known.budget.start(now, 0);
    known.fetchPath = path;
    known.fetchSize = static_cast<std::uint64_t>(status.st_size);
    ++fetches;
    sendChunks(peer);
}

// Sends as much as the window allows, and runs again with each count the fetcher reports. With a
// window of 4, four chunks go out, and word that two arrived lets two more follow. The file is
// opened anew each time and read on from fetchSent, so no open file is held between calls.
void MatchServer::sendChunks(int peer)
{
    Peer& known = peerAt(peer);
    std::ifstream file(known.fetchPath, std::ios::binary);
    if (!file) {
        letGo(peer, "the recording cannot be read any more");
        return;
    }
    file.seekg(static_cast<std::streamoff>(known.fetchSent));
    while (known.fetchSent < known.fetchSize && known.chunksSent - known.chunksGot < net::fetchWindowChunks) {
        NetMessage chunk;
        chunk.type = NetMessage::Type::RecordChunk;
        // The offset travels in 32 bits, so net::maximumRecordingBytes has to stay within 4 GiB.
        chunk.first = static_cast<std::uint32_t>(known.fetchSent);
        const std::uint64_t left = known.fetchSize - known.fetchSent;
        chunk.chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(left, net::maximumChunkBytes)));
        file.read(reinterpret_cast<char*>(chunk.chunk.data()), static_cast<std::streamsize>(chunk.chunk.size()));
        if (!file) {
            letGo(peer, "the recording cannot be read any more");
            return;
        }
        send(peer, chunk);
        known.fetchSent += chunk.chunk.size();
        ++known.chunksSent;
    }
    // Everything is sent: the end follows it on the one ordered channel.
    if (known.fetchSent >= known.fetchSize) {
        // Copied first, because forget resets the slot. forget also counts fetches down, which
        // endAnswer does not. An empty recording comes straight here and ends with a count of 0.
        const std::uint64_t size = known.fetchSize;
        forget(peer, 0.0);
        endAnswer(peer, size);
    }
}

// Closes an answer with its count, rows for a query and bytes for a recording, so that the asker
// can compare it with what came. The slot is simply reset, so it must hold nothing that forget
// would still have to undo.
void MatchServer::endAnswer(int peer, std::uint64_t count)
{
    NetMessage end;
    end.type = NetMessage::Type::AnswerEnd;
    end.number = count;
    send(peer, end);
    endpoint->disconnect(peer);
    peerAt(peer) = Peer();
}

std::uint32_t MatchServer::watcherSent(int peer, const Peer& known)
{
    const auto match = running.find(known.match);
    if (known.kind != Peer::Kind::Watching || match == running.end())
        return 0;
    for (const ServerMatch::Watcher& watcher : match->second->watchers()) {
        if (watcher.peer == peer)
            return watcher.sent;
    }
    return 0;
}

// Seats two players, the first as red, and starts their match. Both have to be off the desk
// already, and the caller has checked that maxMatches leaves room.
void MatchServer::pair(int first, int second, const std::string& room, double now)
{
    const int number = desk->takeMatchNumber();
    const std::string recordPath =
        settings.recordFolder.empty() ? std::string() : RecordFolder::recordingPath(settings.recordFolder, number);
    // The callbacks hold this server, so no match may outlive it. recordPath is empty when matches
    // are not recorded.
    auto match = std::make_unique<ServerMatch>(
        number, room, *data, SystemRandom::seed(), recordPath, settings.pace,
        [this](int peer, const NetMessage& message) { send(peer, message); },
        [this](const std::string& line) { log(line); });
    match->sendLossyWith(
        [this](int peer, const NetMessage& message) { endpoint->sendLossy(peer, NetMessage::encode(message)); });
    const int players[2] = {first, second};
    for (int index = 0; index < 2; ++index) {
        const int peer = players[index];
        Peer& known = peerAt(peer);
        ServerMatch::Seat& seat = match->seat(index);
        seat.peer = peer;
        seat.address = endpoint->address(peer);
        if (seat.identity.empty()) {
            seat.identity = known.identity;
            seat.shownName = known.shownName;
        }
        if (keeper != nullptr && !seat.identity.empty())
            keeper->seated(seat.identity, seat.shownName, now);
        seat.token = SystemRandom::token();
        seat.fast = (known.flags & NetMessage::playsFast) != 0;
        seat.oneMatch = (known.flags & NetMessage::playsOneMatch) != 0;
        known.kind = Peer::Kind::Seated;
        known.match = number;
        known.seat = index;
        NetMessage welcome;
        welcome.type = NetMessage::Type::Welcome;
        welcome.team = static_cast<std::uint8_t>(index + 1);
        welcome.token = seat.token;
        // Sent before match->start, so that each player learns its team and token ahead of what
        // the match sends on starting.
        send(peer, welcome);
    }
    log("match " + std::to_string(number) + (room.empty() ? " (quick)" : " (room \"" + room + "\")") + ": red " +
        match->seat(0).address + ", blue " + match->seat(1).address);
    desk->opened(number, room, match->seat(0).token, match->seat(1).token);
    match->measureInto(&figures);
    match->start(now);
    beganAt[number] = wallSeconds();
    // Last, because the move leaves `match` null and the steps above still use it.
    running[number] = std::move(match);
}

// Ends a connection for a stated reason. The order matters: describe reads the slot before forget
// resets it, and the Refuse has to be sent before the disconnect.
void MatchServer::letGo(int peer, const std::string& why)
{
    log(describe(peer) + " disconnected: " + why);
    NetMessage refuse;
    refuse.type = NetMessage::Type::Refuse;
    refuse.reason = why;
    send(peer, refuse);
    endpoint->disconnect(peer);
    forget(peer, 0.0);
}

// Undoes what the slot's kind stands for, in the counters, at the desk or in the match, and
// empties the slot. A second call finds None and changes nothing, as when the Disconnected event
// arrives after a letGo.
void MatchServer::forget(int peer, double now)
{
    Peer& known = peerAt(peer);
    switch (known.kind) {
    case Peer::Kind::Handshaking:
        --handshakes;
        break;
    case Peer::Kind::Waiting:
        desk->stopWaiting(peer);
        break;
    case Peer::Kind::Seated: {
        const auto match = running.find(known.match);
        // Only the connection that holds the seat now may give it up.
        if (match != running.end() && match->second->seat(known.seat).peer == peer)
            match->second->seatGone(known.seat, now);
        break;
    }
    case Peer::Kind::Watching: {
        const auto match = running.find(known.match);
        if (match != running.end())
            match->second->watcherGone(peer);
        break;
    }
    case Peer::Kind::Fetching:
        --fetches;
        break;
    case Peer::Kind::None:
        break;
    }
    known = Peer();
}
