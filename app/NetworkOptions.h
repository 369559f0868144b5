#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/NetProtocol.h"

// The game's command line (see help()): --help, and the network options, taken out before the window size is read
// from what is left.
class NetworkOptions {
public:
    enum class Mode { None, Host, Join, Connect, Watch };

    Mode mode = Mode::None;
    std::string address;
    std::uint16_t port = net::defaultPort;
    std::string room;
    // --help was given: the caller prints help() and stops.
    bool helpAsked = false;
    // One line saying what is wrong, or "".
    std::string error;
    // The program name and every argument that is not an option, in order.
    std::vector<const char*> rest;

    static NetworkOptions parse(int argc, const char* const* argv);
    static std::string usage();
    // The usage and what every option means.
    static std::string help();
};
