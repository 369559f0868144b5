#include "net/LockstepSession.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/ActionCode.h"
#include "game/DesignFacts.h"
#include "net/MatchFiles.h"
#include "net/NetProtocol.h"
#include "net/TeamCommands.h"

namespace {

// A two-machine host holds its player and one more connection, told that the match is taken.
const int kHostPeers = 2;
// A joiner holds at most this many steps beyond its last played one: the host's lead plus the progress report's lag.
const std::uint32_t kJoinerWindow = net::realTimeLeadSteps + 2 * net::stepsPerSecond;
// What a player of a server or a watcher may hold: a whole match of four hours, sent at once when it comes back.
const std::uint32_t kServerWindow = 4 * 3600 * net::stepsPerSecond;
// Seconds a server's notice stays on the screen.
const double kNoticeSeconds = 6.0;
// Seed of the matches a side starts alone, once the other side has left.
const std::uint32_t kAloneSeedMix = 0x5a17e5u;

template <typename Map>
void keepRecent(Map& map)
{
    while (map.size() > net::keptHashes)
        map.erase(map.begin());
}

}  // namespace

LockstepSession::LockstepSession(Role role, std::unique_ptr<NetEndpoint> link, const Settings& sessionSettings)
    : sessionRole(role), endpoint(std::move(link)), settings(sessionSettings)
{
    if (settings.lead == 0)
        settings.lead = settings.realTime ? net::realTimeLeadSteps : net::headlessLeadSteps;
    if (role == Role::Host)
        authority = std::make_unique<StepAuthority>(settings.seed);
}

std::unique_ptr<LockstepSession> LockstepSession::host(const std::string& address, std::uint16_t port,
                                                       const Settings& settings, std::string& why)
{
    std::unique_ptr<NetEndpoint> link = NetEndpoint::listen(address, port, kHostPeers, kHostPeers, why);
    if (link == nullptr)
        return nullptr;
    return std::unique_ptr<LockstepSession>(new LockstepSession(Role::Host, std::move(link), settings));
}

std::unique_ptr<LockstepSession> LockstepSession::connect(Role role, const std::string& address, std::uint16_t port,
                                                          const Settings& settings, std::string& why)
{
    std::unique_ptr<NetEndpoint> link = NetEndpoint::connect(address, port, why);
    if (link == nullptr)
        return nullptr;
    return std::unique_ptr<LockstepSession>(
        new LockstepSession(role == Role::Watch ? Role::Watch : Role::Client, std::move(link), settings));
}

std::unique_ptr<LockstepSession> LockstepSession::join(const std::string& address, std::uint16_t port,
                                                       const Settings& settings, std::string& why)
{
    std::unique_ptr<NetEndpoint> link = NetEndpoint::connect(address, port, why);
    if (link == nullptr)
        return nullptr;
    return std::unique_ptr<LockstepSession>(new LockstepSession(Role::Join, std::move(link), settings));
}

int LockstepSession::team() const
{
    switch (sessionRole) {
    case Role::Host:
        return design::redTeam;
    case Role::Join:
        return design::blueTeam;
    case Role::Client:
        return assignedTeam;
    case Role::Watch:
        break;
    }
    return 0;
}

int LockstepSession::peerTeam() const
{
    const int own = team();
    return own == design::redTeam ? design::blueTeam : (own == design::blueTeam ? design::redTeam : 0);
}

std::string LockstepSession::peerName() const
{
    if (sessionRole == Role::Client || sessionRole == Role::Watch)
        return "the server";
    return peerTeam() == design::redTeam ? "red" : "blue";
}

std::string LockstepSession::ownName() const
{
    return team() == design::redTeam ? "red" : "blue";
}

void LockstepSession::news(const std::string& line)
{
    pendingNews.push_back(line);
}

std::vector<std::string> LockstepSession::takeNews()
{
    std::vector<std::string> lines;
    lines.swap(pendingNews);
    return lines;
}

void LockstepSession::send(int to, const NetMessage& message)
{
    endpoint->send(to, NetMessage::encode(message));
}

void LockstepSession::pump(double now, int waitMilliseconds)
{
    NetEndpoint::Event event;
    int wait = waitMilliseconds;
    // Bounded, so that a flood of datagrams cannot hold the frame: the rest waits for the next pump.
    for (int handled = 0; handled < 4 * net::messagesPerSecond && endpoint->poll(event, wait); ++handled) {
        handle(event, now);
        wait = 0;
    }

    if (handshaking >= 0 && now - handshakeSince > net::handshakeSeconds) {
        news("a player from " + endpoint->address(handshaking) + " did not finish its handshake in time");
        endpoint->drop(handshaking);
        handshaking = -1;
    }
    if (sessionState == State::Playing && peer >= 0 && now - lastHeard > net::leftSeconds) {
        endpoint->drop(peer);
        peer = -1;
        goAlone(peerName() + " left", now);
    }

    closeDueSteps(now);

    if (peer >= 0 && (sessionState == State::Playing || sessionState == State::Desynced) &&
        now - lastSent >= net::heartbeatSeconds) {
        NetMessage played;
        played.type = NetMessage::Type::Played;
        played.step = lastPlayed;
        send(peer, played);
        lastSent = now;
    }
    endpoint->flush();
}

void LockstepSession::handle(const NetEndpoint::Event& event, double now)
{
    using Kind = NetEndpoint::Event::Kind;
    if (sessionRole == Role::Host) {
        if (event.kind == Kind::Connected) {
            if (peer >= 0 || handshaking >= 0 || sessionState != State::Waiting) {
                NetMessage refuse;
                refuse.type = NetMessage::Type::Refuse;
                refuse.reason = "this match already has two players";
                send(event.peer, refuse);
                endpoint->disconnect(event.peer);
                news("refused a player from " + endpoint->address(event.peer) + ": the match already has two players");
                return;
            }
            handshaking = event.peer;
            handshakeSince = now;
            return;
        }
        if (event.kind == Kind::Disconnected) {
            if (event.peer == handshaking)
                handshaking = -1;
            if (event.peer == peer) {
                peer = -1;
                goAlone(peerName() + " left", now);
            }
            return;
        }
        if (event.peer != handshaking && event.peer != peer)
            return;
    } else {
        if (event.kind == Kind::Connected) {
            peer = event.peer;
            lastHeard = now;
            NetMessage hello;
            hello.type = NetMessage::Type::Hello;
            hello.protocol = net::protocolVersion;
            hello.program = settings.program;
            hello.files = settings.files;
            hello.flags = static_cast<std::uint8_t>((sessionRole == Role::Watch ? NetMessage::watches : 0) |
                                                    (settings.realTime ? 0 : NetMessage::playsFast) |
                                                    (settings.oneMatch ? NetMessage::playsOneMatch : 0));
            hello.room = settings.room;
            hello.token = settings.token;
            send(peer, hello);
            return;
        }
        if (event.kind == Kind::Disconnected) {
            const bool wasPlaying = sessionState == State::Playing;
            peer = -1;
            if (wasPlaying) {
                goAlone(peerName() + " left", now);
            } else if (sessionState == State::Waiting) {
                sessionState = State::Refused;
                refusal = "the host did not answer";
                news("cannot join: the host did not answer");
            }
            return;
        }
    }

    NetMessage message;
    std::string why;
    const bool handshake = sessionRole == Role::Host && event.peer == handshaking;
    if (!NetMessage::decode(event.bytes.data(), event.bytes.size(), message, why)) {
        if (handshake) {
            news("a player from " + endpoint->address(event.peer) + " sent " + why + ": let go");
            endpoint->drop(event.peer);
            handshaking = -1;
            return;
        }
        letGo(peerName() + " sent " + why, now);
        return;
    }
    lastHeard = now;
    if (handshake) {
        handleHello(event.peer, message, now);
        return;
    }
    if (!checkRate(now)) {
        letGo(peerName() + " sent too many messages", now);
        return;
    }
    handleFromPeer(message, now);
}

void LockstepSession::handleHello(int from, const NetMessage& message, double now)
{
    handshaking = -1;
    if (message.type != NetMessage::Type::Hello) {
        news("a player from " + endpoint->address(from) + " sent a " + NetMessage::typeName(message.type) +
             " message before its Hello: let go");
        endpoint->drop(from);
        return;
    }
    std::string differs = net::handshakeDifferences(message, settings.program, settings.files);
    if (differs.empty() && (message.flags & NetMessage::watches) != 0)
        differs = "a two-player host takes no watchers (a match server does)";
    if (!differs.empty()) {
        NetMessage refuse;
        refuse.type = NetMessage::Type::Refuse;
        refuse.reason = differs;
        send(from, refuse);
        endpoint->disconnect(from);
        news("refused the join of " + endpoint->address(from) + ": " + refuse.reason);
        return;
    }

    peer = from;
    sessionState = State::Playing;
    NetMessage welcome;
    welcome.type = NetMessage::Type::Welcome;
    welcome.team = static_cast<std::uint8_t>(peerTeam());
    send(peer, welcome);
    news(peerName() + " joined from " + endpoint->address(peer));
    lastHeard = now;
    lastSent = now;
    budget.start(now, lastKnown);
    authority->startMatch();
    clockStarted = false;
}

bool LockstepSession::mayStartNextMatch() const
{
    // Until the last start closed is played, "decided" is about the match before it, which has its next one already.
    return matchDecided && lastPlayed >= lastStartClosed;
}

bool LockstepSession::checkRate(double now)
{
    return budget.spend(now, lastKnown);
}

void LockstepSession::handleFromPeer(const NetMessage& message, double now)
{
    using Type = NetMessage::Type;
    const std::string from = peerName();
    if (sessionState == State::Waiting && sessionRole != Role::Host) {
        const bool server = sessionRole == Role::Client || sessionRole == Role::Watch;
        const bool teamFits = server ? (sessionRole == Role::Watch) == (message.team == 0)
                                     : message.team == team();
        if (message.type == Type::Welcome && teamFits) {
            assignedTeam = message.team;
            welcomeToken = message.token;
            sessionState = State::Playing;
            lastStepArrived = now;
            lastSent = now;
            budget.start(now, lastKnown);
            news(sessionRole == Role::Watch ? "watching the match at " + endpoint->address(peer)
                                            : "joined " + endpoint->address(peer) + ": playing " + ownName());
        } else if (message.type == Type::Refuse) {
            sessionState = State::Refused;
            refusal = message.reason;
            news("refused by the host: " + message.reason);
            endpoint->disconnect(peer);
        } else {
            letGo(from + " sent a " + std::string(NetMessage::typeName(message.type)) + " message before its Welcome",
                  now);
        }
        return;
    }
    if (sessionState != State::Playing && sessionState != State::Desynced)
        return;

    switch (message.type) {
    case Type::Command: {
        if (sessionRole != Role::Host)
            break;
        if (!net::teamMayGive(peerTeam(), message.code)) {
            letGo(from + " sent a command its team may not give (code " + std::to_string(message.code) + ")", now);
            return;
        }
        if (message.code == NewMatchCode) {
            // Pressed after a win; one that crossed another new match on its way is spent.
            if (mayStartNextMatch())
                authority->startMatch();
            return;
        }
        NetMessage::TeamCommand command;
        command.given = true;
        command.code = message.code;
        command.id = message.id;
        if (!authority->submit(peerTeam(), command))
            letGo(from + " sent more commands than a team may have waiting", now);
        return;
    }
    case Type::Steps: {
        if (sessionRole == Role::Host)
            break;
        if (message.first != lastKnown + 1) {
            letGo(from + " sent steps from " + std::to_string(message.first) + ", expected " +
                      std::to_string(lastKnown + 1),
                  now);
            return;
        }
        const std::uint32_t last = lastKnown + static_cast<std::uint32_t>(message.steps.size());
        // A server sends a player coming back, or a watcher, every step so far at once.
        const std::uint32_t window = sessionRole == Role::Join ? kJoinerWindow : kServerWindow;
        if (last - lastPlayed > window) {
            letGo(from + " sent step " + std::to_string(last) + ", outside the window up to " +
                      std::to_string(lastPlayed + window),
                  now);
            return;
        }
        if (endKnown) {
            letGo(from + " sent steps after the end", now);
            return;
        }
        for (const NetMessage::Step& step : message.steps) {
            bool fits = true;
            if (step.startsMatch)
                fits = step.red.given && (step.red.code == StartCode || step.red.code == NewMatchCode) &&
                    !step.blue.given;
            else
                fits = (!step.red.given || (net::teamMayGive(design::redTeam, step.red.code) &&
                                            step.red.code != NewMatchCode)) &&
                    (!step.blue.given ||
                     (net::teamMayGive(design::blueTeam, step.blue.code) && step.blue.code != NewMatchCode));
            if (!fits) {
                letGo(from + " sent a step with a command its team may not give", now);
                return;
            }
        }
        for (const NetMessage::Step& step : message.steps)
            ready.emplace_back(++lastKnown, step);
        lastStepArrived = now;
        return;
    }
    case Type::Played:
        if (sessionRole == Role::Host) {
            if (message.step < peerPlayed || message.step > lastKnown) {
                letGo(from + " reported step " + std::to_string(message.step) + ", outside the window " +
                          std::to_string(peerPlayed) + " to " + std::to_string(lastKnown),
                      now);
                return;
            }
            peerPlayed = message.step;
        }
        return;
    case Type::Hash:
        if (message.step == 0 || message.step % net::hashInterval != 0 || message.step > lastKnown) {
            letGo(from + " sent a hash for step " + std::to_string(message.step) + ", outside the window up to " +
                      std::to_string(lastKnown),
                  now);
            return;
        }
        peerHashes[message.step] = message.hash;
        keepRecent(peerHashes);
        compareHashes(message.step);
        return;
    case Type::Desync:
        if (message.step > lastKnown) {
            letGo(from + " reported a desync at step " + std::to_string(message.step) + ", not yet played", now);
            return;
        }
        desync(message.step, false);
        return;
    case Type::End:
        if (sessionRole == Role::Host)
            break;
        if (message.step != lastKnown || endKnown) {
            letGo(from + " ended the session at step " + std::to_string(message.step) + ", not its last", now);
            return;
        }
        endKnown = true;
        endStep = message.step;
        if (lastPlayed == endStep)
            sessionState = State::Ended;
        return;
    case Type::Refuse:
        // The other side stopped the match, saying why.
        news(from + " stopped the match: " + message.reason);
        endpoint->disconnect(peer);
        peer = -1;
        goAlone(from + " left", now);
        return;
    case Type::Notice:
        if (sessionRole != Role::Client && sessionRole != Role::Watch)
            break;
        news(message.reason);
        notice = message.reason;
        noticeSince = now;
        return;
    case Type::Resync:
        if (sessionRole != Role::Client)
            break;
        // Everything from step 1 follows again; the world starts afresh before it plays any of it.
        ready.clear();
        lastKnown = 0;
        lastPlayed = 0;
        lastReported = 0;
        ownHashes.clear();
        peerHashes.clear();
        endKnown = false;
        ++resyncCount;
        if (sessionState == State::Desynced)
            sessionState = State::Playing;
        // Played 0 tells the server that whatever this side says from now on is about the fresh state.
        {
            NetMessage restarted;
            restarted.type = Type::Played;
            restarted.step = 0;
            send(peer, restarted);
            lastSent = now;
        }
        return;
    case Type::Hello:
    case Type::Welcome:
        break;
    }
    letGo(from + " sent a " + std::string(NetMessage::typeName(message.type)) + " message, which it may not send",
          now);
}

void LockstepSession::letGo(const std::string& why, double now)
{
    news(why + ": disconnected");
    if (peer >= 0) {
        NetMessage refuse;
        refuse.type = NetMessage::Type::Refuse;
        refuse.reason = why;
        send(peer, refuse);
        endpoint->disconnect(peer);
        peer = -1;
    }
    if (sessionState == State::Playing)
        goAlone(peerName() + " left", now);
    else if (sessionState == State::Waiting)
        sessionState = State::Refused;
}

void LockstepSession::goAlone(const std::string& line, double now)
{
    if (sessionState == State::Alone || sessionState == State::Ended)
        return;
    // At the end of a session the other side may close first, once it has every step: that is no leaving.
    if (endKnown && sessionState == State::Playing && lastKnown >= endStep)
        return;
    news(line);
    leftLine = peerName() + " left";
    if (sessionState == State::Desynced)
        return;
    // A watcher has no team to play on with.
    if (sessionRole == Role::Watch) {
        sessionState = State::Ended;
        return;
    }
    sessionState = State::Alone;
    if (authority == nullptr)
        authority = std::make_unique<StepAuthority>(settings.seed ^ kAloneSeedMix, lastKnown);
    clockStarted = true;
    clockStart = now;
    clockStartStep = lastKnown;
}

void LockstepSession::closeDueSteps(double now)
{
    if (authority == nullptr || (sessionState != State::Playing && sessionState != State::Alone))
        return;
    if (!clockStarted) {
        clockStarted = true;
        clockStart = now;
        clockStartStep = authority->closed();
    }
    // At most a lead's worth (a second, at least) per pump; time beyond that, a stalled process's, is dropped.
    const std::uint32_t most = std::max<std::uint32_t>(settings.lead, net::stepsPerSecond);
    std::uint32_t due = std::numeric_limits<std::uint32_t>::max();
    if (settings.realTime) {
        const double elapsed = now > clockStart ? now - clockStart : 0.0;
        const double steps = std::floor(elapsed * net::stepsPerSecond);
        if (steps > static_cast<double>(authority->closed() - clockStartStep + most)) {
            clockStart = now;
            clockStartStep = authority->closed() + most;
            due = clockStartStep;
        } else {
            due = clockStartStep + static_cast<std::uint32_t>(steps);
        }
    }
    due = std::min(due, authority->closed() + most);

    blocked = false;
    std::vector<NetMessage::Step> batch;
    std::uint32_t first = authority->closed() + 1;
    while (authority->closed() < due) {
        if (endKnown && authority->closed() >= endStep)
            break;
        if (sessionState == State::Playing && authority->closed() >= peerPlayed + settings.lead) {
            blocked = true;
            break;
        }
        const NetMessage::Step step = authority->close();
        if (step.startsMatch)
            lastStartClosed = authority->closed();
        ready.emplace_back(authority->closed(), step);
        lastKnown = authority->closed();
        if (sessionState == State::Playing) {
            batch.push_back(step);
            if (static_cast<int>(batch.size()) == net::maximumStepsPerMessage) {
                sendSteps(batch, first);
                first += static_cast<std::uint32_t>(batch.size());
                batch.clear();
            }
        }
    }
    if (!batch.empty())
        sendSteps(batch, first);
    if (endKnown && !endSent && lastKnown >= endStep && sessionState == State::Playing && peer >= 0) {
        NetMessage end;
        end.type = NetMessage::Type::End;
        end.step = endStep;
        send(peer, end);
        endSent = true;
    }
    // The end may be known only after its step was played (that step decided it): the session ends once told.
    if (endKnown && lastPlayed >= endStep && (endSent || peer < 0))
        sessionState = State::Ended;
}

void LockstepSession::sendSteps(const std::vector<NetMessage::Step>& steps, std::uint32_t first)
{
    if (peer < 0)
        return;
    NetMessage message;
    message.type = NetMessage::Type::Steps;
    message.first = first;
    message.steps = steps;
    send(peer, message);
}

bool LockstepSession::submit(int forTeam, int code, std::uint32_t id, double now)
{
    (void)now;
    const bool own = forTeam == team();
    if (!own && !(peerLeft() && forTeam == peerTeam()))
        return false;
    if (!net::teamMayGive(forTeam, code))
        return false;
    if (sessionState != State::Playing && sessionState != State::Alone)
        return false;
    if (authority != nullptr) {
        if (code == NewMatchCode) {
            const bool starts = mayStartNextMatch();
            if (starts)
                authority->startMatch();
            return starts;
        }
        NetMessage::TeamCommand command;
        command.given = true;
        command.code = static_cast<std::int16_t>(code);
        command.id = id;
        return authority->submit(forTeam, command);
    }
    if (peer < 0)
        return false;
    NetMessage message;
    message.type = NetMessage::Type::Command;
    message.code = static_cast<std::int16_t>(code);
    message.id = id;
    send(peer, message);
    lastSent = now;
    endpoint->flush();
    return true;
}

bool LockstepSession::nextStep(std::uint32_t& number, NetMessage::Step& step)
{
    if (ready.empty() || sessionState == State::Desynced || sessionState == State::Refused)
        return false;
    number = ready.front().first;
    step = ready.front().second;
    ready.pop_front();
    return true;
}

void LockstepSession::played(std::uint32_t number, std::uint64_t hash, double now)
{
    lastPlayed = number;
    const bool connected = peer >= 0 && sessionState == State::Playing;
    if (number % net::hashInterval == 0 && settings.reportsHashes) {
        ownHashes[number] = hash;
        keepRecent(ownHashes);
        if (connected) {
            NetMessage message;
            message.type = NetMessage::Type::Hash;
            message.step = number;
            message.hash = hash;
            send(peer, message);
        }
        compareHashes(number);
    }
    const bool atEnd = endKnown && number == endStep;
    // The joiner's progress lets the host run on; reported every quarter of the lead and at the end, and only now and
    // then while a side catches up on many steps at once.
    const std::uint32_t every = catchingUp() ? 10 * net::stepsPerSecond : std::max<std::uint32_t>(1, settings.lead / 4);
    if (connected && sessionRole != Role::Host && (number - lastReported >= every || atEnd)) {
        NetMessage progress;
        progress.type = NetMessage::Type::Played;
        progress.step = number;
        send(peer, progress);
        lastReported = number;
        lastSent = now;
    }
    // A host ends only once it has told the joiner where the session ends (closeDueSteps sends it).
    if (atEnd && sessionState != State::Desynced && (sessionRole != Role::Host || endSent || peer < 0))
        sessionState = State::Ended;
}

void LockstepSession::endAfter(std::uint32_t last)
{
    endKnown = true;
    endStep = std::max(last, lastKnown);
}

void LockstepSession::compareHashes(std::uint32_t step)
{
    const auto own = ownHashes.find(step);
    const auto theirs = peerHashes.find(step);
    if (own != ownHashes.end() && theirs != peerHashes.end() && own->second != theirs->second)
        desync(step, true);
}

void LockstepSession::desync(std::uint32_t step, bool tell)
{
    if (sessionState == State::Desynced)
        return;
    desyncAt = step;
    sessionState = State::Desynced;
    news("desync at step " + std::to_string(step));
    if (tell && peer >= 0) {
        NetMessage message;
        message.type = NetMessage::Type::Desync;
        message.step = step;
        send(peer, message);
        endpoint->flush();
    }
}

void LockstepSession::close(int timeoutMilliseconds)
{
    if (peer < 0) {
        endpoint->flush();
        return;
    }
    endpoint->disconnect(peer);
    NetEndpoint::Event event;
    int left = timeoutMilliseconds;
    const int slice = 10;
    while (left > 0) {
        if (endpoint->poll(event, slice)) {
            if (event.kind == NetEndpoint::Event::Kind::Disconnected && event.peer == peer)
                break;
        } else {
            left -= slice;
        }
    }
    peer = -1;
}

std::string LockstepSession::status(double now) const
{
    switch (sessionState) {
    case State::Waiting:
        return sessionRole == Role::Host ? "waiting for a player on port " + std::to_string(endpoint->port())
                                         : "joining";
    case State::Refused:
        return "refused: " + refusal;
    case State::Desynced:
        return "desync at step " + std::to_string(desyncAt) + ": the match is stopped";
    case State::Alone:
        return leftLine;
    case State::Ended:
        return std::string();
    case State::Playing:
        break;
    }
    if (now - lastHeard > net::notAnsweringSeconds)
        return peerName() + " is not answering";
    if (!notice.empty() && now - noticeSince < kNoticeSeconds)
        return notice;
    if (sessionRole == Role::Host && blocked)
        return "waiting for " + peerName();
    if (sessionRole != Role::Host && settings.realTime && ready.empty() && !endKnown &&
        now - lastStepArrived > net::waitingShownSeconds)
        return "waiting for " + peerName();
    return std::string();
}
