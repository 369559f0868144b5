#pragma once

#include <cstdint>
#include <string>

#include "net/NetProtocol.h"

// ADDRESS[:PORT] as every program reads it: the address before the last colon and the port after it, or
// net::defaultPort when there is no colon.
class NetAddress {
public:
    // The ports a peer can be reached on (0, "any free port", is only for listening).
    static constexpr long long lowestPort = 1;
    static constexpr long long highestPort = 65535;

    std::string host;
    std::uint16_t port = net::defaultPort;

    // False, with one line in why naming text, when text has no address or its port is no whole number from
    // lowestPort to highestPort.
    static bool parse(const std::string& text, NetAddress& address, std::string& why);
};
