/*
 * Turns an ADDRESS[:PORT] text into a host and a port, checking the host first and the port
 * second. The result is written only once both are accepted, so a refused text leaves the caller's
 * address as it was.
 */
#include "net/NetAddress.h"

#include <cstdlib>

#include "base/CommandLine.h"

bool NetAddress::parse(const std::string& text, NetAddress& address, std::string& why)
{
    const std::size_t colon = text.rfind(':');
    // With no colon, colon is npos and substr takes the whole text as the host; ":7000" gives an
    // empty host, refused below.
    const std::string host = text.substr(0, colon);
    if (host.empty()) {
        why = "an ADDRESS must come before the port, got \"" + text + "\"";
        return false;
    }
    if (colon == std::string::npos) {
        address.host = host;
        address.port = net::defaultPort;
        return true;
    }
    const std::string digits = text.substr(colon + 1);
    // Malformed digits become 0, which the range check below refuses along with real out-of-range
    // ports. At most five digits reach strtol, so it cannot overflow: "65536" is read and then
    // refused, "123456" is never converted.
    const long value = digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos
        ? 0
        : std::strtol(digits.c_str(), nullptr, 10);
    if (value < lowestPort || value > highestPort) {
        why = "the port after \":\" must be a whole number " + CommandLine::rangeText(lowestPort, highestPort) + ", got \"" +
            text + "\"";
        return false;
    }
    address.host = host;
    address.port = static_cast<std::uint16_t>(value);
    return true;
}
