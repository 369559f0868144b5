// A bad link for the network script tests: forwards between one client and a port on 127.0.0.1 with delay, loss,
// duplicates and reordering (tests/support/UdpRelay.h), for a bounded time.
// Usage: udp_relay --target PORT --seconds S [--port P] [--delay MS] [--jitter MS] [--loss F] [--duplicate F]
//        [--seed N]
// Prints "relaying on port P" once it listens, and what it carried when it stops (after S seconds, or on SIGTERM or
// SIGINT).
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/UdpRelay.h"

namespace {

std::atomic<bool> stopRequested(false);

void requestStop(int)
{
    stopRequested.store(true);
}

int usage(const std::string& why)
{
    std::fprintf(stderr,
                 "udp_relay: %s\nusage: udp_relay --target PORT --seconds S [--port P] [--delay MS] [--jitter MS] "
                 "[--loss F] [--duplicate F] [--seed N]\n",
                 why.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    UdpRelay::Settings settings;
    double seconds = 0.0;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return usage(option + " needs a value");
        const std::string value = argv[++i];
        if (option == "--target")
            settings.targetPort = static_cast<std::uint16_t>(std::atoi(value.c_str()));
        else if (option == "--port")
            settings.listenPort = static_cast<std::uint16_t>(std::atoi(value.c_str()));
        else if (option == "--seconds")
            seconds = std::atof(value.c_str());
        else if (option == "--delay")
            settings.delayMilliseconds = std::atoi(value.c_str());
        else if (option == "--jitter")
            settings.jitterMilliseconds = std::atoi(value.c_str());
        else if (option == "--loss")
            settings.loss = std::atof(value.c_str());
        else if (option == "--duplicate")
            settings.duplicate = std::atof(value.c_str());
        else if (option == "--seed")
            settings.seed = static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
        else
            return usage("unknown option \"" + option + "\"");
    }
    if (settings.targetPort == 0)
        return usage("--target needs a port from 1 to 65535");
    if (seconds <= 0.0 || seconds > 3600.0)
        return usage("--seconds needs a time from above 0 to 3600");

    UdpRelay relay(settings);
    std::string why;
    if (!relay.open(why)) {
        std::fprintf(stderr, "udp_relay: %s\n", why.c_str());
        return 1;
    }
    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);
    std::printf("relaying on port %u\n", static_cast<unsigned>(relay.port()));
    std::fflush(stdout);
    relay.run(seconds, &stopRequested);
    const UdpRelay::Counts& counts = relay.counts();
    std::printf("relay: received %llu, sent %llu, lost %llu, duplicated %llu, dropped as full %llu\n",
                static_cast<unsigned long long>(counts.received), static_cast<unsigned long long>(counts.sent),
                static_cast<unsigned long long>(counts.lost), static_cast<unsigned long long>(counts.duplicated),
                static_cast<unsigned long long>(counts.overflowed));
    return 0;
}
