/*
 * Runs what the roles of a lockstep match share. pump() reads the transport, judges silence,
 * closes due steps through the host authority and sends heartbeats. Closed steps wait in the ready
 * queue, nextStep() hands them out in order, and the caller reports each one back through
 * played(), which exchanges state hashes and notices the last step. Callers have to keep
 * alternating these three, because closing, progress and the end all depend on lastKnown and
 * lastPlayed. Faults and departures go through letGo() and goAlone(), which decide whether this
 * side plays on, ends or stays stopped.
 */
#include "net/LockstepSession.h"

#include <algorithm>

#include "game/ActionCode.h"
#include "game/DesignFacts.h"
#include "net/TeamCommands.h"

namespace {

// Seed of the matches a side starts alone, once the other side has left.
const std::uint32_t kAloneSeedMix = 0x5a17e5u;

// The maps are sorted by step, so begin() is the lowest step and the latest ones stay. A step
// older than all those in a full map is erased as soon as it is added, and compareHashes() then
// finds nothing for it.
template <typename Map> void keepRecent(Map& map)
{
    while (map.size() > net::keptHashes)
        map.erase(map.begin());
}

}  // namespace

LockstepSession::LockstepSession(std::unique_ptr<Transport> link, const Settings& sessionSettings)
    : transport(std::move(link)), settings(sessionSettings)
{
    // A lead of 0 asks for the default of the chosen mode. It is settled here because
    // mostPerCall() and catchingUp() read settings.lead later.
    if (settings.lead == 0)
        settings.lead = settings.realTime ? net::realTimeLeadSteps : net::headlessLeadSteps;
}

LockstepSession::~LockstepSession() = default;

int LockstepSession::peerTeam() const
{
    const int own = team();
    return own == design::redTeam ? design::blueTeam : (own == design::blueTeam ? design::redTeam : 0);
}

std::string LockstepSession::peerName() const
{
    return peerTeam() == design::redTeam ? "red" : "blue";
}

std::string LockstepSession::ownName() const
{
    return team() == design::redTeam ? "red" : "blue";
}

std::uint32_t LockstepSession::mostPerCall() const
{
    // At 60 steps a second, a lead of 12 gives 60 and a lead of 200 gives 200.
    return std::max<std::uint32_t>(settings.lead, net::stepsPerSecond);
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
    transport->send(to, NetMessage::encode(message));
}

void LockstepSession::sendLossy(int to, const NetMessage& message)
{
    transport->sendLossy(to, NetMessage::encode(message));
}

void LockstepSession::pump(double now, int waitMilliseconds)
{
    using Kind = Transport::Event::Kind;
    Transport::Event event;
    int wait = waitMilliseconds;
    // Bounded, so that a flood of datagrams cannot hold the frame: the rest waits for the next pump.
    for (int handled = 0; handled < 4 * net::messagesPerSecond && transport->poll(event, wait); ++handled) {
        if (event.kind == Kind::Connected)
            connected(event.peer, now);
        else if (event.kind == Kind::Disconnected)
            disconnected(event.peer, now);
        else
            received(event, now);
        wait = 0;
    }

    // Events come first, so that a message already waiting refreshes lastHeard before silence is
    // judged and can still count for the steps closed in this call.
    checkTimers(now);
    closeDueSteps(now);

    if (peer >= 0 && (sessionState == State::Playing || sessionState == State::Desynced) &&
        now - lastSent >= net::heartbeatSeconds) {
        // Sent while Desynced too, since a peer still Playing would take silence for leaving. The
        // lossy channel will do because each heartbeat carries the current values whole: the next
        // one makes up for a lost one.
        NetMessage heartbeat;
        heartbeat.type = NetMessage::Type::Played;
        heartbeat.step = lastPlayed;
        heartbeat.known = lastKnown;
        heartbeat.acked = ackedId;
        sendLossy(peer, heartbeat);
        lastSent = now;
    }
    transport->flush();
}

void LockstepSession::checkTimers(double now)
{
    if (sessionState == State::Playing && peer >= 0 && now - lastHeard > net::leftSeconds) {
        transport->drop(peer);
        peer = -1;
        goAlone(peerName() + " left", now);
    }
}

void LockstepSession::received(const Transport::Event& event, double now)
{
    NetMessage message;
    std::string why;
    if (!NetMessage::decode(event.bytes.data(), event.bytes.size(), message, why)) {
        letGo(peerName() + " sent " + why, now);
        return;
    }
    // A message has to decode to count as a sign of life. The budget is charged before the message
    // is acted on, so one over the limit does nothing but end the connection.
    lastHeard = now;
    if (!budget.spend(now, lastKnown)) {
        letGo(peerName() + " sent too many messages", now);
        return;
    }
    fromPeer(message, now);
}

void LockstepSession::fromPeer(const NetMessage& message, double now)
{
    inPlay(message, now);
}

void LockstepSession::inPlay(const NetMessage& message, double now)
{
    using Type = NetMessage::Type;
    // In the other states a message is ignored rather than treated as a fault, for instance one
    // arriving after this side has gone on alone.
    if (sessionState != State::Playing && sessionState != State::Desynced)
        return;
    const std::string from = peerName();
    switch (message.type) {
    case Type::Hash:
        if (!HostStep::hashFits(message.step, peerMayKnow())) {
            letGo(from + " sent a hash for step " + std::to_string(message.step) + ", outside the window up to " +
                      std::to_string(peerMayKnow()),
                  now);
            return;
        }
        peerHashes[message.step] = message.hash;
        keepRecent(peerHashes);
        compareHashes(message.step);
        return;
    case Type::Desync:
        if (message.step > peerMayKnow()) {
            letGo(from + " reported a desync at step " + std::to_string(message.step) + ", not yet played", now);
            return;
        }
        // The report came from the peer, so it is not sent back.
        desync(message.step, false);
        return;
    case Type::Refuse:
        // The other side stopped the match, saying why.
        news(from + " stopped the match: " + message.reason);
        transport->disconnect(peer);
        peer = -1;
        goAlone(from + " left", now);
        return;
    default:
        break;
    }
    if (roleMessage(message, now))
        return;
    letGo(from + " sent a " + std::string(NetMessage::typeName(message.type)) + " message, which it may not send", now);
}

void LockstepSession::letGo(const std::string& why, double now)
{
    news(why + ": disconnected");
    // Refuse goes out ahead of the disconnect, so that the peer's inPlay() can show the reason.
    if (peer >= 0) {
        NetMessage refuse;
        refuse.type = NetMessage::Type::Refuse;
        refuse.reason = why;
        send(peer, refuse);
        transport->disconnect(peer);
        peer = -1;
    }
    if (sessionState == State::Playing)
        goAlone(peerName() + " left", now);
    else if (sessionState == State::Waiting)
        sessionState = State::Refused;
}

// When the last step is already known here, the state stays Playing, so that the steps left in
// ready are played and played() can end the session. A desynced side reports the departure but
// stays stopped.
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
    if (!playsOnAlone()) {
        sessionState = State::Ended;
        return;
    }
    // A side that already has a host keeps it. One without gets an authority built from lastKnown,
    // the last step it received, and its clock starts now.
    sessionState = State::Alone;
    if (host == nullptr)
        host = std::make_unique<HostStep>(settings.seed ^ kAloneSeedMix, lastKnown, mostPerCall(), 1);
    host->startClock(now);
}

void LockstepSession::closeDueSteps(double now)
{
    if (host == nullptr || (sessionState != State::Playing && sessionState != State::Alone))
        return;
    if (!host->clockStarted())
        host->startClock(now);
    // In real time the clock sets the target and mostThisCall() caps it, so a long stall is made
    // up over several calls. Headless, the cap alone is the target.
    const std::uint32_t due =
        settings.realTime ? std::min(host->dueOnClock(now), host->mostThisCall()) : host->mostThisCall();
    blocked = false;
    std::vector<NetMessage::Step> closedNow;
    // Taken before the loop to number the first step of closedNow: with 10 closed and 13 due,
    // steps 11, 12 and 13 close and first is 11. If nothing closes, stepsClosed() still runs, with
    // an empty list.
    const std::uint32_t first = host->closed() + 1;
    while (host->closed() < due) {
        if (endKnown && host->closed() >= endStep)
            break;
        if (mustWait()) {
            blocked = true;
            break;
        }
        const NetMessage::Step step = host->authority().close();
        if (step.startsMatch)
            lastStartClosed = host->closed();
        ready.emplace_back(host->closed(), step);
        lastKnown = host->closed();
        closedNow.push_back(step);
    }
    stepsClosed(closedNow, first, now);
    // The end may be known only after its step was played (that step decided it): the session ends once told.
    if (endKnown && lastPlayed >= endStep && endTold())
        sessionState = State::Ended;
}

void LockstepSession::stepsClosed(const std::vector<NetMessage::Step>& steps, std::uint32_t first, double now)
{
    (void)steps;
    (void)first;
    (void)now;
}

bool LockstepSession::forward(int code, std::uint32_t id, double now)
{
    (void)code;
    (void)id;
    (void)now;
    return false;
}

void LockstepSession::reportProgress(std::uint32_t number, bool atEnd, double now)
{
    (void)number;
    (void)atEnd;
    (void)now;
}

// With a start closed at step 500 and step 498 just played, this is false even if matchDecided is
// set; from step 500 on the flag counts again.
bool LockstepSession::mayStartNextMatch() const
{
    // Until the last start closed is played, "decided" is about the match before it, which has its next one already.
    return matchDecided && lastPlayed >= lastStartClosed;
}

// Team, command and state are checked before the command goes to the local authority or, without
// one, to forward(). True means it was accepted, not played: it takes effect through a step from
// nextStep().
bool LockstepSession::submit(int forTeam, int code, std::uint32_t id, double now)
{
    const bool own = forTeam == team();
    if (!own && !(peerLeft() && forTeam == peerTeam()))
        return false;
    if (!net::teamMayGive(forTeam, code))
        return false;
    if (sessionState != State::Playing && sessionState != State::Alone)
        return false;
    if (host == nullptr)
        return forward(code, id, now);
    const HostStep::Taken taken = host->take(forTeam, code, id, mayStartNextMatch());
    return taken == HostStep::Taken::Queued || taken == HostStep::Taken::StartsMatch;
}

bool LockstepSession::nextStep(std::uint32_t& number, NetMessage::Step& step)
{
    // Steps already in ready stay playable after the peer has left, ahead of those closed alone.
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
    // Read before compareHashes(), which can turn Playing into Desynced; progress for this step is
    // then still reported.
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
    if (connected)
        reportProgress(number, atEnd, now);
    // A host that has not yet told the joiner of the end stays Playing here, and closeDueSteps()
    // ends the session on a later pump.
    if (atEnd && sessionState != State::Desynced && endTold())
        sessionState = State::Ended;
}

void LockstepSession::endAfter(std::uint32_t last)
{
    endKnown = true;
    // Steps already closed or received cannot be taken back: endAfter(100) with 130 known ends at
    // 130.
    endStep = std::max(last, lastKnown);
}

// Called when either side's hash is stored, so the later of the two triggers the comparison. A
// hash that is absent or no longer kept decides nothing.
void LockstepSession::compareHashes(std::uint32_t step)
{
    const auto own = ownHashes.find(step);
    const auto theirs = peerHashes.find(step);
    if (own != ownHashes.end() && theirs != peerHashes.end() && own->second != theirs->second)
        desync(step, true);
}

void LockstepSession::desync(std::uint32_t step, bool tell)
{
    // The first mismatch is the one kept; later ones leave desyncAt alone.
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
        transport->flush();
    }
}

void LockstepSession::close(int timeoutMilliseconds)
{
    if (peer < 0) {
        transport->flush();
        return;
    }
    transport->disconnect(peer);
    Transport::Event event;
    int left = timeoutMilliseconds;
    const int slice = 10;
    // Polling goes on until the peer's slot reports Disconnected, and other events are read and
    // discarded. A timeout of 100 allows ten empty slices.
    while (left > 0) {
        if (transport->poll(event, slice)) {
            if (event.kind == Transport::Event::Kind::Disconnected && event.peer == peer)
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
        return waitingStatus();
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
    return playingStatus(now);
}
