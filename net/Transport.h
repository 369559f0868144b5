#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a session needs of the network: peers named by small numbers, messages of bytes to and from them (reliable and
// ordered, or lossy: unsequenced, never sent again, perhaps lost, doubled or reordered), and events for peers that come and go. NetEndpoint carries it over ENet; MemoryLink in memory, for tests that
// script every datagram. A peer number is used again only after its Disconnected event.
class Transport {
public:
    struct Event {
        enum class Kind { Connected, Received, Disconnected };
        Kind kind = Kind::Received;
        int peer = -1;
        std::vector<std::uint8_t> bytes;
    };

    virtual ~Transport() = default;

    // The port bound (a listening end's, where peers connect).
    virtual std::uint16_t port() const = 0;
    // Sends what is queued and gives the next event, waiting at most waitMilliseconds for one; false when none came.
    virtual bool poll(Event& event, int waitMilliseconds) = 0;
    // Queues bytes for peer, reliably and in order; sent by the next poll or flush.
    virtual void send(int peer, const std::vector<std::uint8_t>& bytes) = 0;
    // Queues bytes for peer once, unsequenced: they may be lost, doubled or overtaken.
    virtual void sendLossy(int peer, const std::vector<std::uint8_t>& bytes) = 0;
    virtual void flush() = 0;
    // Says goodbye to peer once what is queued for it is delivered; its Disconnected event follows.
    virtual void disconnect(int peer) = 0;
    // Forgets peer at once, without a word to it and without a Disconnected event.
    virtual void drop(int peer) = 0;
    // The peer's address as "host:port".
    virtual std::string address(int peer) const = 0;
    // Bytes sent and received so far, as the transport counts them.
    virtual std::uint64_t bytesSent() const = 0;
    virtual std::uint64_t bytesReceived() const = 0;
};
