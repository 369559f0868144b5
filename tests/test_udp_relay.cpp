// The test relay between a client and a port on 127.0.0.1: it carries datagrams both ways unchanged, loses and doubles
// them as its seed says, and stops by itself.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/UdpRelay.h"

namespace {

// Datagrams each test sends through the relay, one at a time.
const int kDatagrams = 300;
// Datagrams sent at once, few enough for the sockets' buffers.
const int kBurst = 150;
// The longest wait for one datagram that is on its way; a lost one is told by the relay's counts, not by waiting.
const int kWaitMilliseconds = 2000;

// A UDP socket on 127.0.0.1, closed with the object.
class LoopbackSocket {
public:
    LoopbackSocket()
    {
        number = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(number, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        ::getsockname(number, reinterpret_cast<sockaddr*>(&address), &length);
        boundPort = ntohs(address.sin_port);
    }
    ~LoopbackSocket() { ::close(number); }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    std::uint16_t port() const { return boundPort; }
    void sendTo(std::uint16_t port, const std::string& text) const
    {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        ::sendto(number, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    }
    // The next datagram and the port it came from; false when none came within waitMilliseconds.
    bool receive(std::string& text, std::uint16_t& from, int waitMilliseconds) const
    {
        pollfd wanted = {number, POLLIN, 0};
        if (::poll(&wanted, 1, waitMilliseconds) <= 0)
            return false;
        char buffer[2048] = {};
        sockaddr_in address = {};
        socklen_t length = sizeof(address);
        const ssize_t got =
            ::recvfrom(number, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&address), &length);
        if (got < 0)
            return false;
        text.assign(buffer, static_cast<std::size_t>(got));
        from = ntohs(address.sin_port);
        return true;
    }

private:
    int number = -1;
    std::uint16_t boundPort = 0;
};

// A relay on a thread of its own for the test's length, stopped when the object goes.
class RunningRelay {
public:
    explicit RunningRelay(const UdpRelay::Settings& settings) : relay(settings)
    {
        std::string why;
        opened = relay.open(why);
        EXPECT_TRUE(opened) << why;
        if (opened)
            thread = std::thread([this] { relay.run(60.0, &stop); });
    }
    ~RunningRelay()
    {
        stop.store(true);
        if (thread.joinable())
            thread.join();
    }

    UdpRelay relay;
    bool opened = false;
    std::atomic<bool> stop{false};
    std::thread thread;
};

UdpRelay::Settings settingsTo(std::uint16_t target)
{
    UdpRelay::Settings settings;
    settings.targetPort = target;
    settings.delayMilliseconds = 2;
    settings.jitterMilliseconds = 0;
    settings.loss = 0.0;
    settings.duplicate = 0.0;
    return settings;
}

TEST(UdpRelay, CarriesEachDatagramBothWaysUnchangedWhenTheLinkIsClean)
{
    LoopbackSocket target;
    LoopbackSocket client;
    RunningRelay running(settingsTo(target.port()));
    ASSERT_TRUE(running.opened);
    ASSERT_NE(0, running.relay.port());
    std::uint16_t relayOutPort = 0;
    for (int i = 0; i < kDatagrams; ++i) {
        const std::string text = "datagram " + std::to_string(i);
        client.sendTo(running.relay.port(), text);
        std::string got;
        std::uint16_t from = 0;
        ASSERT_TRUE(target.receive(got, from, kWaitMilliseconds)) << i;
        EXPECT_EQ(text, got);
        relayOutPort = from;
        target.sendTo(relayOutPort, "answer " + std::to_string(i));
        ASSERT_TRUE(client.receive(got, from, kWaitMilliseconds)) << i;
        EXPECT_EQ("answer " + std::to_string(i), got);
        EXPECT_EQ(running.relay.port(), from);
    }
    // A second client is not carried: the relay joins one client to the target.
    LoopbackSocket stranger;
    stranger.sendTo(running.relay.port(), "stranger");
    client.sendTo(running.relay.port(), "last");
    std::string got;
    std::uint16_t from = 0;
    ASSERT_TRUE(target.receive(got, from, kWaitMilliseconds));
    EXPECT_EQ("last", got);
}

// Sends a burst of datagrams through a relay of the given chances, run on this thread for a second (far longer than
// its delay), and counts what reached the target.
UdpRelay::Counts countsOf(double loss, double duplicate, std::uint32_t seed, int& arrived)
{
    LoopbackSocket target;
    LoopbackSocket client;
    UdpRelay::Settings settings = settingsTo(target.port());
    settings.loss = loss;
    settings.duplicate = duplicate;
    settings.seed = seed;
    settings.jitterMilliseconds = 1;
    UdpRelay relay(settings);
    std::string why;
    arrived = 0;
    if (!relay.open(why)) {
        ADD_FAILURE() << why;
        return UdpRelay::Counts();
    }
    for (int i = 0; i < kBurst; ++i)
        client.sendTo(relay.port(), std::to_string(i));
    relay.run(1.0);
    std::string got;
    std::uint16_t from = 0;
    while (target.receive(got, from, 0))
        ++arrived;
    return relay.counts();
}

TEST(UdpRelay, LosesAndDoublesAsItsSeedSays)
{
    int arrived = 0;
    const UdpRelay::Counts counts = countsOf(0.1, 0.05, 3, arrived);
    EXPECT_EQ(static_cast<std::uint64_t>(kBurst), counts.received);
    EXPECT_GT(counts.lost, 0u);
    EXPECT_LT(counts.lost, static_cast<std::uint64_t>(kBurst / 4));
    EXPECT_GT(counts.duplicated, 0u);
    EXPECT_EQ(counts.received - counts.lost + counts.duplicated, counts.sent);
    EXPECT_EQ(static_cast<int>(counts.sent), arrived);

    int again = 0;
    const UdpRelay::Counts same = countsOf(0.1, 0.05, 3, again);
    EXPECT_EQ(counts.lost, same.lost);
    EXPECT_EQ(counts.duplicated, same.duplicated);

    const UdpRelay::Counts all = countsOf(1.0, 0.0, 3, again);
    EXPECT_EQ(static_cast<std::uint64_t>(kBurst), all.lost);
    EXPECT_EQ(0, again);
}

TEST(UdpRelay, StopsByItselfAfterItsTime)
{
    LoopbackSocket target;
    UdpRelay relay(settingsTo(target.port()));
    std::string why;
    ASSERT_TRUE(relay.open(why)) << why;
    relay.run(0.05);
    EXPECT_EQ(0u, relay.counts().received);
}

}  // namespace
