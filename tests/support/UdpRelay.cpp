/*
 * Carries datagrams both ways between one client and a loopback port through a single queue
 * ordered by due time. After open has succeeded, run polls both sockets, receive decides the loss,
 * delay and doubling of what arrives, and sendDue passes on what has come due. The client talks to
 * the listening socket and the target to the other one, so the socket a datagram arrives on gives
 * its direction. Both directions draw from one generator, so the outcome depends on the order of
 * arrival as well as on the seed.
 */
#include "tests/support/UdpRelay.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The largest datagram carried; ENet's are far smaller.
const std::size_t kLargestDatagram = 65536;
// The longest a wait for datagrams lasts, so that the end of the run and `stop` are seen in time.
const int kLongestWaitMilliseconds = 10;
// Datagrams read from one socket before the other gets its turn.
const int kReadsPerTurn = 64;

// The due times in held and the end of run are both measured on this clock, which changes to the
// system time do not move.
double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

int openSocket(std::uint16_t port, std::string& why)
{
    const int socketNumber = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socketNumber < 0) {
        why = std::string("cannot open a UDP socket: ") + std::strerror(errno);
        return -1;
    }
    const sockaddr_in address = loopback(port);
    if (::bind(socketNumber, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        // The text is built before close, which may change errno.
        why = "cannot bind 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(socketNumber);
        return -1;
    }
    return socketNumber;
}

}  // namespace

UdpRelay::UdpRelay(const Settings& relaySettings) : settings(relaySettings), random(relaySettings.seed) {}

UdpRelay::~UdpRelay()
{
    // The number is still -1 if open was not called or failed early; when just the second socket
    // failed, the first is closed here.
    if (listenSocket >= 0)
        ::close(listenSocket);
    if (targetSocket >= 0)
        ::close(targetSocket);
}

bool UdpRelay::open(std::string& why)
{
    listenSocket = openSocket(settings.listenPort, why);
    if (listenSocket < 0)
        return false;
    targetSocket = openSocket(0, why);
    if (targetSocket < 0)
        return false;
    // With listenPort 0 the system has picked the port, so it is asked for the number that port()
    // reports.
    sockaddr_in bound = {};
    socklen_t length = sizeof(bound);
    if (::getsockname(listenSocket, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        why = std::string("cannot read the bound port: ") + std::strerror(errno);
        return false;
    }
    boundPort = ntohs(bound.sin_port);
    return true;
}

double UdpRelay::delaySeconds()
{
    std::uniform_int_distribution<int> jitter(-settings.jitterMilliseconds, settings.jitterMilliseconds);
    const int milliseconds = settings.delayMilliseconds + jitter(random);
    // With a delay of 10 and a jitter of 40, a draw of -30 gives -20 ms, which becomes no delay at
    // all.
    return milliseconds > 0 ? milliseconds / 1000.0 : 0.0;
}

void UdpRelay::hold(double now, bool towardsTarget, const std::vector<std::uint8_t>& bytes)
{
    // The limit covers both directions together, and a copy that finds the queue full counts as
    // duplicated and as overflowed.
    if (held.size() >= settings.queueLimit) {
        ++totals.overflowed;
        return;
    }
    held.emplace(now + delaySeconds(), Held{towardsTarget, bytes});
}

void UdpRelay::receive(int socketNumber, bool towardsTarget, double now)
{
    std::vector<std::uint8_t> buffer(kLargestDatagram, 0);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    for (int reads = 0; reads < kReadsPerTurn; ++reads) {
        sockaddr_in from = {};
        socklen_t length = sizeof(from);
        const ssize_t got =
            ::recvfrom(socketNumber, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
        // A negative result ends the turn, usually because nothing is waiting. Zero is an empty
        // datagram and is carried like the others.
        if (got < 0)
            return;
        ++totals.received;
        if (towardsTarget) {
            // The first client is the only one: datagrams from anyone else are not carried.
            if (!haveClient) {
                haveClient = true;
                clientAddress = from.sin_addr.s_addr;
                clientPort = from.sin_port;
            } else if (from.sin_addr.s_addr != clientAddress || from.sin_port != clientPort) {
                continue;
            }
        } else if (!haveClient || from.sin_addr.s_addr != htonl(INADDR_LOOPBACK) ||
                   ntohs(from.sin_port) != settings.targetPort) {
            continue;
        }
        const std::vector<std::uint8_t> bytes(buffer.begin(), buffer.begin() + got);
        // The draw is below 1, so a loss of 0 drops nothing and a loss of 1 drops everything.
        if (chance(random) < settings.loss) {
            ++totals.lost;
            continue;
        }
        hold(now, towardsTarget, bytes);
        if (chance(random) < settings.duplicate) {
            ++totals.duplicated;
            hold(now, towardsTarget, bytes);
        }
    }
}

void UdpRelay::sendDue(double now)
{
    while (!held.empty() && held.begin()->first <= now) {
        const Held& next = held.begin()->second;
        if (next.towardsTarget) {
            const sockaddr_in target = loopback(settings.targetPort);
            ::sendto(targetSocket, next.bytes.data(), next.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&target),
                     sizeof(target));
        } else {
            sockaddr_in client = {};
            client.sin_family = AF_INET;
            client.sin_addr.s_addr = clientAddress;
            client.sin_port = clientPort;
            ::sendto(listenSocket, next.bytes.data(), next.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&client),
                     sizeof(client));
        }
        ++totals.sent;
        // next refers into this entry, so it is erased after the send.
        held.erase(held.begin());
    }
}

void UdpRelay::run(double seconds, const std::atomic<bool>* stop)
{
    const double end = steadySeconds() + seconds;
    while (true) {
        double now = steadySeconds();
        if (now >= end || (stop != nullptr && stop->load()))
            return;
        int wait = kLongestWaitMilliseconds;
        if (!held.empty()) {
            const double untilDue = (held.begin()->first - now) * 1000.0;
            // Part milliseconds are rounded up: 0.4 ms waits 1 ms, where cutting it to 0 would
            // spin until the datagram is due.
            wait = untilDue <= 0.0 ? 0 : (untilDue < wait ? static_cast<int>(untilDue) + 1 : wait);
        }
        pollfd sockets[2] = {{listenSocket, POLLIN, 0}, {targetSocket, POLLIN, 0}};
        ::poll(sockets, 2, wait);
        // The clock is read again so that what came due during the wait goes out in this round.
        // Receiving comes before sending, so a datagram without delay leaves in the same round
        // too.
        now = steadySeconds();
        if (sockets[0].revents & POLLIN)
            receive(listenSocket, true, now);
        if (sockets[1].revents & POLLIN)
            receive(targetSocket, false, now);
        sendDue(now);
    }
}
