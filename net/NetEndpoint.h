#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/Transport.h"

struct _ENetHost;
struct _ENetEvent;

// One ENet host, listening or connecting, with the limits a match needs: a reliable ordered channel and an unsequenced
// one (net::channelCount), packets of at
// most net::maximumMessageBytes, net::maximumWaitingBytes held per peer, a given number of peers in all and from one
// address, and a peer dropped 30 s after it stops acknowledging. Peers are named by small numbers (ENet's slots); a
// number is used again only after its Disconnected event.
class NetEndpoint : public Transport {
public:
    ~NetEndpoint() override;
    NetEndpoint(const NetEndpoint&) = delete;
    NetEndpoint& operator=(const NetEndpoint&) = delete;

    // Listens on address:port (port 0 binds a free one); null with why set when it cannot.
    static std::unique_ptr<NetEndpoint> listen(const std::string& address, std::uint16_t port, int peers,
                                               int peersPerAddress, std::string& why);
    // Starts connecting to address:port as peer 0; null with why set when the address cannot be read or resolved.
    static std::unique_ptr<NetEndpoint> connect(const std::string& address, std::uint16_t port, std::string& why);

    std::uint16_t port() const override;
    bool poll(Event& event, int waitMilliseconds) override;
    // The next event of what the last poll read, without any network work; false when none is left. ENet looks at
    // every peer slot in each poll, so a server with thousands of slots polls once a round and takes the rest here.
    bool pollRead(Event& event);
    // Waits at most `seconds` for a datagram to arrive, without reading it (poll does).
    void wait(double seconds);
    // Whether a datagram waits to be read now.
    bool readable();
    // Queues bytes for peer on the reliable channel.
    void send(int peer, const std::vector<std::uint8_t>& bytes) override;
    // Queues bytes for peer on the unsequenced, unreliable channel.
    void sendLossy(int peer, const std::vector<std::uint8_t>& bytes) override;
    void flush() override;
    void disconnect(int peer) override;
    void drop(int peer) override;
    // The peer's address as "a.b.c.d:port".
    std::string address(int peer) const override;
    // As ENet counts them (its headers included, UDP's not).
    std::uint64_t bytesSent() const override;
    std::uint64_t bytesReceived() const override;

private:
    NetEndpoint() = default;
    // ENet's event as ours; false for none.
    bool translate(_ENetEvent& raw, Event& event);
    void queue(int peer, const std::vector<std::uint8_t>& bytes, std::uint8_t channel, std::uint32_t flags);

    _ENetHost* host = nullptr;
};
