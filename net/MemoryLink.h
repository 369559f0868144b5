#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/Transport.h"

// A network in memory whose ends are Transports: one listening end takes many connecting ones, and every datagram
// between them waits in flight until a scripted clock reaches its arrival, where a test may drop, duplicate, hold or
// reorder it. Protocol tests run on it step by step, without sockets or real time.
//
// Invariants: datagrams of one connection arrive in the order sent unless a test reorders them; a datagram for a
// connection that has ended is never delivered, even to a new connection in the same peer slot; connections and
// goodbyes are never dropped.
class MemoryLink {
public:
    enum class Fate { Deliver, Drop, Duplicate, Hold };
    // A message datagram as it is sent: the sending and receiving end's numbers, its bytes, and whether it went lossy
    // (a reliable one that is dropped stands for a link that loses it for good, which ENet's would not).
    struct Datagram {
        int from = -1;
        int to = -1;
        std::vector<std::uint8_t> bytes;
        bool lossy = false;
    };

    MemoryLink();
    ~MemoryLink();
    MemoryLink(const MemoryLink&) = delete;
    MemoryLink& operator=(const MemoryLink&) = delete;

    // An end listening at port that holds at most `peers` connections.
    std::unique_ptr<Transport> listen(std::uint16_t port, int peers);
    // An end connecting to the one listening at port, as its peer 0; its connection is refused (a Disconnected
    // event) when none listens there or that end is full.
    std::unique_ptr<Transport> connect(std::uint16_t port);

    // The scripted clock: a datagram arrives `latency` seconds after it was sent, by this clock.
    void setTime(double now);
    void setLatency(double seconds);
    // Decides the fate of each message datagram as it is sent (every one is delivered while unset).
    void setFate(std::function<Fate(const Datagram&)> decide);
    // Sends the held datagrams on, as if sent now: in the order they were held, or the other way round.
    void release(bool reversed);
    std::size_t heldCount() const;
    std::size_t inFlight() const;
    // Ends the connection of end `end`'s peer at once, with a Disconnected event on both ends (a link lost).
    void cut(int end, int peer);

    // The number of the end a Transport made here is (-1 for another), for Datagram's from and to.
    static int endOf(const Transport& transport);

    struct Shared;

private:
    std::shared_ptr<Shared> shared;
};
