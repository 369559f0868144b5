#include "server/MatchServer.h"

#include <algorithm>

#include "net/MatchFiles.h"
#include "net/NetProtocol.h"
#include "server/LocalFrontDesk.h"
#include "server/SystemRandom.h"

namespace {

// Connections still shaking hands at once; more are let go at once.
const int kMostHandshakes = 64;
// The most events one pump handles, and passes of ENet's reading it makes, so that a flood cannot hold the matches'
// steps back.
const int kMostEventsPerPump = 4000;
const int kMostPassesPerPump = 16;

}  // namespace

MatchServer::MatchServer(const RulesData& rulesData, const Settings& serverSettings,
                         std::unique_ptr<NetEndpoint> link, std::unique_ptr<FrontDesk> frontDesk)
    : data(&rulesData), settings(serverSettings), endpoint(std::move(link)),
      peers(static_cast<std::size_t>(serverSettings.maxPeers)), desk(std::move(frontDesk))
{}

std::unique_ptr<MatchServer> MatchServer::start(const RulesData& data, const Settings& settings, std::string& why)
{
    return start(data, settings, std::make_unique<LocalFrontDesk>(settings.recordFolder), why);
}

std::unique_ptr<MatchServer> MatchServer::start(const RulesData& data, const Settings& settings,
                                                std::unique_ptr<FrontDesk> desk, std::string& why)
{
    if (!SystemRandom::ready(why))
        return nullptr;
    std::unique_ptr<NetEndpoint> link =
        NetEndpoint::listen(settings.address, settings.port, settings.maxPeers, settings.perAddress, why);
    if (link == nullptr)
        return nullptr;
    return std::unique_ptr<MatchServer>(new MatchServer(data, settings, std::move(link), std::move(desk)));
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
    return peers[static_cast<std::size_t>(peer)];
}

std::string MatchServer::describe(int peer)
{
    const Peer& known = peerAt(peer);
    const std::string address = endpoint->address(peer);
    if (known.kind == Peer::Kind::Seated)
        return "match " + std::to_string(known.match) + " " + (known.seat == 0 ? "red" : "blue") + " (" + address + ")";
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

void MatchServer::pump(double now, int waitMilliseconds)
{
    roundBegan = now;
    // A pass of ENet's network work reads up to 256 datagrams and looks at every peer slot; then the events it
    // brought. Passes go on while datagrams wait (a busy server's rounds are further apart), up to a bound.
    NetEndpoint::Event event;
    int handled = 0;
    for (int pass = 0; pass < kMostPassesPerPump && handled < kMostEventsPerPump; ++pass) {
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
    for (int peer = 0; handshakes > 0 && peer < settings.maxPeers; ++peer) {
        Peer& known = peerAt(peer);
        if (known.kind == Peer::Kind::Handshaking && now - known.since > net::handshakeSeconds) {
            log(endpoint->address(peer) + " disconnected: no handshake within 5 s");
            endpoint->drop(peer);
            forget(peer, now);
        }
    }

    for (auto it = running.begin(); it != running.end();) {
        ServerMatch& match = *it->second;
        match.advance(now);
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
                known = Peer();
            }
        }
        simulated += match.simulationSeconds();
        desk->closed(it->first);
        log("match " + std::to_string(it->first) + ": closed");
        it = running.erase(it);
    }
    // The players' steps go out first; the watchers', 2 s behind anyway, after them.
    endpoint->flush();
    bool fed = false;
    for (auto& entry : running)
        fed = entry.second->feedWatchers(now, false) || fed;
    if (fed)
        endpoint->flush();
}

void MatchServer::handle(const NetEndpoint::Event& event, double now)
{
    using Kind = NetEndpoint::Event::Kind;
    Peer& known = peerAt(event.peer);
    if (event.kind == Kind::Connected) {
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
    case Peer::Kind::None:
        return;
    }
}

void MatchServer::hello(int peer, const NetMessage& message, double now)
{
    Peer& known = peerAt(peer);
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
        if (match == running.end() || match->second->finished())
            continue;
        match->second->addWatcher(peer, now);
        Peer& known = peerAt(peer);
        known.kind = Peer::Kind::Watching;
        known.match = number;
        known.budget.start(now, 0);
        NetMessage welcome;
        welcome.type = NetMessage::Type::Welcome;
        welcome.team = 0;
        send(peer, welcome);
        log(endpoint->address(peer) + " watches match " + std::to_string(number));
        return;
    }
    refuse(peer, "no match is running in room \"" + message.room + "\"");
}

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

void MatchServer::seek(int peer, const NetMessage& message, double now)
{
    Peer& known = peerAt(peer);
    const std::string address = endpoint->address(peer);
    const int first = desk->waiter(message.room);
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

void MatchServer::pair(int first, int second, const std::string& room, double now)
{
    const int number = desk->takeMatchNumber();
    std::string recordPath;
    if (!settings.recordFolder.empty())
        recordPath = settings.recordFolder + "/match-" + std::to_string(number) + ".rec";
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
        send(peer, welcome);
    }
    log("match " + std::to_string(number) + (room.empty() ? " (quick)" : " (room \"" + room + "\")") + ": red " +
        match->seat(0).address + ", blue " + match->seat(1).address);
    desk->opened(number, room, match->seat(0).token, match->seat(1).token);
    match->measureInto(&figures);
    match->start(now);
    running[number] = std::move(match);
}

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
    case Peer::Kind::None:
        break;
    }
    known = Peer();
}
