#include "net/NetEndpoint.h"

#include <cmath>
#include <cstdlib>
#include <mutex>

#include <poll.h>

#include <enet/enet.h>

#include "net/NetProtocol.h"

namespace {

// ENet drops a peer that acknowledges nothing for this long; not answering is told from silence long before.
const enet_uint32 kPeerTimeoutMilliseconds = 30000;
// A round trip timing out this many times alone never drops a peer: only the 30 s above does.
const enet_uint32 kPeerTimeoutLimit = 1u << 20;

// ENet's throttle drops unreliable packets on a lossy link to spare it; here every lossy packet repairs earlier losses,
// and their rate is fixed by the steps, so the throttle is held open: it never decelerates.
const enet_uint32 kThrottleInterval = 5000;
const enet_uint32 kThrottleAcceleration = ENET_PEER_PACKET_THROTTLE_SCALE;
const enet_uint32 kThrottleDeceleration = 0;

void holdThrottleOpen(ENetPeer* peer)
{
    enet_peer_throttle_configure(peer, kThrottleInterval, kThrottleAcceleration, kThrottleDeceleration);
}

// ENet is started once per process, on first use, and lives until the process ends.
bool startEnet()
{
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, []() { started = enet_initialize() == 0; });
    return started;
}

// Drops any datagram larger than the host's MTU before ENet parses it: ENet packs several messages into one datagram
// up to the MTU both sides agreed on (never above the host's own), so nothing larger comes from a true peer.
int ENET_CALLBACK dropOversized(ENetHost* host, ENetEvent* event)
{
    (void)event;
    return host->receivedDataLength > host->mtu ? 1 : 0;
}

void applyLimits(ENetHost* host, int peersPerAddress)
{
    host->maximumPacketSize = net::maximumMessageBytes;
    host->maximumWaitingData = net::maximumWaitingBytes;
    host->duplicatePeers = static_cast<size_t>(peersPerAddress);
    host->intercept = dropOversized;
}

int peerIndex(const ENetHost* host, const ENetPeer* peer)
{
    return static_cast<int>(peer - host->peers);
}

}  // namespace

NetEndpoint::~NetEndpoint()
{
    if (host != nullptr)
        enet_host_destroy(host);
}

std::unique_ptr<NetEndpoint> NetEndpoint::listen(const std::string& address, std::uint16_t port, int peers,
                                                 int peersPerAddress, std::string& why)
{
    if (!startEnet()) {
        why = "ENet could not be started";
        return nullptr;
    }
    ENetAddress bound;
    bound.port = port;
    if (enet_address_set_host(&bound, address.c_str()) != 0) {
        why = "cannot read the address " + address;
        return nullptr;
    }
    std::unique_ptr<NetEndpoint> endpoint(new NetEndpoint());
    endpoint->host = enet_host_create(&bound, static_cast<size_t>(peers), net::channelCount, 0, 0);
    if (endpoint->host == nullptr) {
        why = "cannot listen on " + address + ":" + std::to_string(port) + " (in use?)";
        return nullptr;
    }
    applyLimits(endpoint->host, peersPerAddress);
    return endpoint;
}

std::unique_ptr<NetEndpoint> NetEndpoint::connect(const std::string& address, std::uint16_t port, std::string& why)
{
    if (!startEnet()) {
        why = "ENet could not be started";
        return nullptr;
    }
    ENetAddress target;
    target.port = port;
    if (enet_address_set_host(&target, address.c_str()) != 0) {
        why = "cannot find the address " + address;
        return nullptr;
    }
    std::unique_ptr<NetEndpoint> endpoint(new NetEndpoint());
    endpoint->host = enet_host_create(nullptr, 1, net::channelCount, 0, 0);
    if (endpoint->host == nullptr) {
        why = "cannot open a UDP socket";
        return nullptr;
    }
    applyLimits(endpoint->host, 1);
    ENetPeer* peer = enet_host_connect(endpoint->host, &target, net::channelCount, 0);
    if (peer == nullptr) {
        why = "cannot start connecting to " + address;
        return nullptr;
    }
    enet_peer_timeout(peer, kPeerTimeoutLimit, kPeerTimeoutMilliseconds, kPeerTimeoutMilliseconds);
    return endpoint;
}

std::uint16_t NetEndpoint::port() const
{
    return host->address.port;
}

bool NetEndpoint::poll(Event& event, int waitMilliseconds)
{
    ENetEvent raw;
    const int got = enet_host_service(host, &raw, static_cast<enet_uint32>(waitMilliseconds < 0 ? 0 : waitMilliseconds));
    return got > 0 && translate(raw, event);
}

bool NetEndpoint::pollRead(Event& event)
{
    ENetEvent raw;
    return enet_host_check_events(host, &raw) > 0 && translate(raw, event);
}

bool NetEndpoint::translate(_ENetEvent& raw, Event& event)
{
    event = Event();
    event.peer = peerIndex(host, raw.peer);
    switch (raw.type) {
    case ENET_EVENT_TYPE_CONNECT:
        event.kind = Event::Kind::Connected;
        enet_peer_timeout(raw.peer, kPeerTimeoutLimit, kPeerTimeoutMilliseconds, kPeerTimeoutMilliseconds);
        holdThrottleOpen(raw.peer);
        return true;
    case ENET_EVENT_TYPE_DISCONNECT:
        event.kind = Event::Kind::Disconnected;
        return true;
    case ENET_EVENT_TYPE_RECEIVE:
        event.kind = Event::Kind::Received;
        event.bytes.assign(raw.packet->data, raw.packet->data + raw.packet->dataLength);
        enet_packet_destroy(raw.packet);
        return true;
    case ENET_EVENT_TYPE_NONE:
        break;
    }
    return false;
}

void NetEndpoint::wait(double seconds)
{
    if (!(seconds > 0.0))
        return;
    // ppoll rather than ENet's own wait, whose whole milliseconds would wake a server up to 1 ms after a step is due.
    const double whole = std::floor(seconds);
    timespec timeout{static_cast<time_t>(whole), static_cast<long>((seconds - whole) * 1e9)};
    pollfd socket{host->socket, POLLIN, 0};
    ppoll(&socket, 1, &timeout, nullptr);
}

bool NetEndpoint::readable()
{
    pollfd socket{host->socket, POLLIN, 0};
    return ::poll(&socket, 1, 0) > 0 && (socket.revents & POLLIN) != 0;
}

void NetEndpoint::send(int peer, const std::vector<std::uint8_t>& bytes)
{
    queue(peer, bytes, net::reliableChannel, ENET_PACKET_FLAG_RELIABLE);
}

void NetEndpoint::sendLossy(int peer, const std::vector<std::uint8_t>& bytes)
{
    queue(peer, bytes, net::lossyChannel, ENET_PACKET_FLAG_UNSEQUENCED);
}

void NetEndpoint::queue(int peer, const std::vector<std::uint8_t>& bytes, std::uint8_t channel, std::uint32_t flags)
{
    if (peer < 0 || static_cast<size_t>(peer) >= host->peerCount)
        return;
    ENetPeer* target = &host->peers[peer];
    if (target->state != ENET_PEER_STATE_CONNECTED)
        return;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (packet != nullptr && enet_peer_send(target, channel, packet) != 0)
        enet_packet_destroy(packet);
}

void NetEndpoint::flush()
{
    enet_host_flush(host);
}

void NetEndpoint::disconnect(int peer)
{
    if (peer >= 0 && static_cast<size_t>(peer) < host->peerCount)
        enet_peer_disconnect_later(&host->peers[peer], 0);
}

void NetEndpoint::drop(int peer)
{
    if (peer >= 0 && static_cast<size_t>(peer) < host->peerCount)
        enet_peer_reset(&host->peers[peer]);
}

std::string NetEndpoint::address(int peer) const
{
    if (peer < 0 || static_cast<size_t>(peer) >= host->peerCount)
        return "?";
    const ENetAddress& where = host->peers[peer].address;
    char name[64] = {};
    if (enet_address_get_host_ip(&where, name, sizeof(name)) != 0)
        return "?";
    return std::string(name) + ":" + std::to_string(where.port);
}

std::uint64_t NetEndpoint::bytesSent() const
{
    return host->totalSentData;
}

std::uint64_t NetEndpoint::bytesReceived() const
{
    return host->totalReceivedData;
}
