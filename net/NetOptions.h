#pragma once

#include <cstdint>
#include <string>

#include <CLI/CLI.hpp>

// The network options the programs share, each defined here once with its range and default: the port a host
// listens on, a server's room, and the ADDRESS[:PORT] of a host or server (as an option's value or as a word of its
// own).
class NetOptions {
public:
    // --port P: the UDP port to listen on, 0 for any free one.
    static CLI::Option* addPort(CLI::App& app, std::uint16_t& port, const std::string& what);
    // --room NAME: at most net::maximumRoomBytes bytes.
    static CLI::Option* addRoom(CLI::App& app, std::string& room, const std::string& what);
    // An ADDRESS[:PORT] into host and port: the option `name` ("--join") or, for a name without dashes, a word of its
    // own.
    static CLI::Option* addAddress(CLI::App& app, const std::string& name, std::string& host, std::uint16_t& port,
                                   const std::string& what);
};
