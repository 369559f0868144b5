/*
 * Simulates a network inside one process, on a clock that moves when setTime() is called. A send
 * asks the fate function what becomes of the datagram, then queues it in flying with an arrival
 * time; a poll by any end moves everything due into the inboxes and takes the next event from its
 * own. The link and its ends share one state through a shared_ptr, so an end keeps working after
 * the MemoryLink is gone. Connects and disconnects travel through the same queue as data and are
 * subject to the same latency.
 */
#include "net/MemoryLink.h"

#include <algorithm>
#include <deque>

namespace {

// A connecting end's own port, as its peers see it: this plus its number.
const int kFirstConnectingPort = 50000;

// One side of a connection: the other end, its slot there, and the connection's number (0 for a free slot).
struct Link {
    int end = -1;
    int slot = -1;
    std::uint64_t connection = 0;
};

struct End {
    std::uint16_t port = 0;
    bool listening = false;
    bool open = true;
    // The index in this vector is the peer number that Transport calls use.
    std::vector<Link> peers;
    std::deque<Transport::Event> inbox;
    std::uint64_t sent = 0;
    std::uint64_t received = 0;
};

// A datagram on its way: to an end's slot, for one connection, arriving at a time of the scripted clock.
struct Flight {
    double at = 0.0;
    int to = -1;
    std::uint64_t connection = 0;
    Transport::Event event;
};

}  // namespace

struct MemoryLink::Shared {
    // Ends are appended and not removed, so an index stays valid as an end's identity. References
    // do not: adding an end may move the vector, which is why MemoryEnd looks itself up by number.
    std::vector<End> ends;
    std::deque<Flight> flying;
    std::vector<Flight> held;
    double now = 0.0;
    double latency = 0.0;
    // Incremented before use, so the first connection is 1 and 0 stays free to mark an empty slot.
    std::uint64_t lastConnection = 0;
    std::function<MemoryLink::Fate(const MemoryLink::Datagram&)> fate;

    Flight made(int to, int slot, std::uint64_t connection, Transport::Event::Kind kind,
                const std::vector<std::uint8_t>& bytes = {}) const
    {
        Flight flight;
        // Fixed at sending: a later setLatency() does not move datagrams already in flight.
        flight.at = now + latency;
        flight.to = to;
        flight.connection = connection;
        flight.event.kind = kind;
        flight.event.peer = slot;
        flight.event.bytes = bytes;
        return flight;
    }

    void post(Flight flight)
    {
        // Kept in order of arrival; equal times keep the order sent.
        auto place = std::upper_bound(flying.begin(), flying.end(), flight.at,
                                      [](double at, const Flight& other) { return at < other.at; });
        // With arrivals at 1.0, 2.0 and 3.0 queued, a new one at 2.0 goes between 2.0 and 3.0. The
        // sorted order lets deliver() look at the front alone.
        flying.insert(place, std::move(flight));
    }

    void post(int to, int slot, std::uint64_t connection, Transport::Event::Kind kind,
              const std::vector<std::uint8_t>& bytes = {})
    {
        post(made(to, slot, connection, kind, bytes));
    }

    // Moves every datagram due by now into its end's inbox.
    void deliver()
    {
        while (!flying.empty() && flying.front().at <= now) {
            Flight flight = std::move(flying.front());
            flying.pop_front();
            End& end = ends[static_cast<std::size_t>(flight.to)];
            if (!end.open || flight.event.peer < 0 || flight.event.peer >= static_cast<int>(end.peers.size()))
                continue;
            Link& link = end.peers[static_cast<std::size_t>(flight.event.peer)];
            // A slot can be reused while datagrams of its former connection are still on their
            // way. One sent for connection 3 is discarded if the slot now holds connection 5.
            if (link.connection != flight.connection)
                continue;
            // The slot is freed before the event is read, so a new connection can take it. It also
            // means that a second Disconnected for the same connection no longer matches and is
            // discarded, so both sides may disconnect at once and each still gets one event.
            if (flight.event.kind == Transport::Event::Kind::Disconnected)
                link = Link();
            end.received += flight.event.bytes.size();
            end.inbox.push_back(std::move(flight.event));
        }
    }
};

namespace {

// One end of the memory network.
class MemoryEnd : public Transport {
public:
    MemoryEnd(std::shared_ptr<MemoryLink::Shared> network, int number) : shared(std::move(network)), self(number) {}
    // Marks the end closed but keeps its entry, as other indexes depend on it. Datagrams for it
    // are discarded on arrival, and its peers are not told.
    ~MemoryEnd() override { shared->ends[static_cast<std::size_t>(self)].open = false; }

    int number() const { return self; }

    std::uint16_t port() const override { return end().port; }

    bool poll(Event& event, int waitMilliseconds) override
    {
        (void)waitMilliseconds;
        // There is no waiting, because time stands still until setTime() is called. This delivers
        // to every end, not just this one.
        shared->deliver();
        End& own = end();
        if (own.inbox.empty())
            return false;
        event = std::move(own.inbox.front());
        own.inbox.pop_front();
        return true;
    }

    void send(int peer, const std::vector<std::uint8_t>& bytes) override { carry(peer, bytes, false); }
    void sendLossy(int peer, const std::vector<std::uint8_t>& bytes) override { carry(peer, bytes, true); }

    // Both channels behave alike here; the lossy flag matters only to the fate function, which can
    // use it to choose what to lose.
    void carry(int peer, const std::vector<std::uint8_t>& bytes, bool lossy)
    {
        const Link* link = linkOf(peer);
        if (link == nullptr)
            return;
        // Counted before the fate is known, so dropped and held datagrams count as sent. A
        // duplicated one of 10 bytes adds 10 to sent here and 20 to received there.
        end().sent += bytes.size();
        MemoryLink::Datagram datagram;
        datagram.from = self;
        datagram.to = link->end;
        datagram.bytes = bytes;
        datagram.lossy = lossy;
        const MemoryLink::Fate fate = shared->fate ? shared->fate(datagram) : MemoryLink::Fate::Deliver;
        if (fate == MemoryLink::Fate::Drop)
            return;
        if (fate == MemoryLink::Fate::Hold) {
            // Keeps its slot and connection, so if the connection has ended by the time it is
            // released, deliver() discards it.
            shared->held.push_back(shared->made(link->end, link->slot, link->connection, Event::Kind::Received, bytes));
            return;
        }
        shared->post(link->end, link->slot, link->connection, Event::Kind::Received, bytes);
        if (fate == MemoryLink::Fate::Duplicate)
            shared->post(link->end, link->slot, link->connection, Event::Kind::Received, bytes);
    }

    void flush() override {}

    // The link stays up until the event arrives, on this side as well. With unchanged latency,
    // data sent just before, such as a Refuse, therefore still arrives ahead of the goodbye.
    void disconnect(int peer) override
    {
        const Link* link = linkOf(peer);
        if (link == nullptr)
            return;
        const Link other = *link;
        shared->post(other.end, other.slot, other.connection, Event::Kind::Disconnected);
        shared->post(self, peer, other.connection, Event::Kind::Disconnected);
    }

    // Frees the slot at once and posts nothing, so the other side keeps its link and hears nothing
    // of it. Datagrams still on their way here no longer match the slot.
    void drop(int peer) override
    {
        if (linkOf(peer) != nullptr)
            end().peers[static_cast<std::size_t>(peer)] = Link();
    }

    std::string address(int peer) const override
    {
        if (peer < 0 || peer >= static_cast<int>(end().peers.size()))
            return "memory:?";
        const Link& link = end().peers[static_cast<std::size_t>(peer)];
        if (link.connection == 0)
            return "memory:?";
        return "memory:" + std::to_string(shared->ends[static_cast<std::size_t>(link.end)].port);
    }

    std::uint64_t bytesSent() const override { return end().sent; }
    std::uint64_t bytesReceived() const override { return end().received; }

private:
    End& end() const { return shared->ends[static_cast<std::size_t>(self)]; }
    const Link* linkOf(int peer) const
    {
        if (peer < 0 || peer >= static_cast<int>(end().peers.size()))
            return nullptr;
        const Link& link = end().peers[static_cast<std::size_t>(peer)];
        return link.connection == 0 ? nullptr : &link;
    }

    std::shared_ptr<MemoryLink::Shared> shared;
    int self = -1;
};

}  // namespace

MemoryLink::MemoryLink() : shared(std::make_shared<Shared>()) {}

MemoryLink::~MemoryLink() = default;

std::unique_ptr<Transport> MemoryLink::listen(std::uint16_t port, int peers)
{
    End made;
    made.port = port;
    made.listening = true;
    // A count of 0 or less still gives one slot. The number is fixed from here on and limits how
    // many connections the listener holds.
    made.peers.resize(static_cast<std::size_t>(std::max(peers, 1)));
    shared->ends.push_back(std::move(made));
    return std::make_unique<MemoryEnd>(shared, static_cast<int>(shared->ends.size()) - 1);
}

std::unique_ptr<Transport> MemoryLink::connect(std::uint16_t port)
{
    const int self = static_cast<int>(shared->ends.size());
    End made;
    made.port = static_cast<std::uint16_t>(kFirstConnectingPort + self);
    made.peers.resize(1);
    shared->ends.push_back(std::move(made));
    const std::uint64_t connection = ++shared->lastConnection;
    // Set even before a listener is found: without the connection number, deliver() would discard
    // the Disconnected event posted when the search fails.
    shared->ends[static_cast<std::size_t>(self)].peers[0] = Link{-1, -1, connection};
    for (std::size_t other = 0; other < shared->ends.size(); ++other) {
        End& listener = shared->ends[other];
        if (!listener.listening || !listener.open || listener.port != port)
            continue;
        for (std::size_t slot = 0; slot < listener.peers.size(); ++slot) {
            if (listener.peers[slot].connection != 0)
                continue;
            // Both slots are taken at once, not when Connected arrives, so two connects in the
            // same instant get different slots.
            listener.peers[slot] = Link{self, 0, connection};
            shared->ends[static_cast<std::size_t>(self)].peers[0] =
                Link{static_cast<int>(other), static_cast<int>(slot), connection};
            shared->post(static_cast<int>(other), static_cast<int>(slot), connection,
                         Transport::Event::Kind::Connected);
            shared->post(self, 0, connection, Transport::Event::Kind::Connected);
            return std::make_unique<MemoryEnd>(shared, self);
        }
    }
    // With no open listener on the port, or no free slot, the caller still gets a transport and
    // learns of the failure from poll().
    shared->post(self, 0, connection, Transport::Event::Kind::Disconnected);
    return std::make_unique<MemoryEnd>(shared, self);
}

void MemoryLink::setTime(double now)
{
    // Moves nothing by itself; datagrams now due arrive at the next poll.
    shared->now = now;
}

void MemoryLink::setLatency(double seconds)
{
    shared->latency = seconds;
}

void MemoryLink::setFate(std::function<Fate(const Datagram&)> decide)
{
    shared->fate = std::move(decide);
}

void MemoryLink::release(bool reversed)
{
    std::vector<Flight> held;
    // Swapping empties the held list before anything is posted again.
    held.swap(shared->held);
    if (reversed)
        std::reverse(held.begin(), held.end());
    for (Flight& flight : held) {
        // The arrival time is counted from the release, not from the sending. All get the same
        // time, so they arrive in list order: A, B, C held and released reversed arrive as C, B,
        // A.
        flight.at = shared->now + shared->latency;
        shared->post(std::move(flight));
    }
}

std::size_t MemoryLink::heldCount() const
{
    return shared->held.size();
}

std::size_t MemoryLink::inFlight() const
{
    return shared->flying.size();
}

void MemoryLink::cut(int end, int peer)
{
    if (end < 0 || end >= static_cast<int>(shared->ends.size()))
        return;
    End& own = shared->ends[static_cast<std::size_t>(end)];
    if (peer < 0 || peer >= static_cast<int>(own.peers.size()) ||
        own.peers[static_cast<std::size_t>(peer)].connection == 0)
        return;
    const Link other = own.peers[static_cast<std::size_t>(peer)];
    // Both ends get Disconnected after the latency, as if one of them had called disconnect().
    shared->post(other.end, other.slot, other.connection, Transport::Event::Kind::Disconnected);
    shared->post(end, peer, other.connection, Transport::Event::Kind::Disconnected);
}

int MemoryLink::endOf(const Transport& transport)
{
    const auto* end = dynamic_cast<const MemoryEnd*>(&transport);
    // A transport of another kind is not an end of a memory network and gives -1.
    return end != nullptr ? end->number() : -1;
}
