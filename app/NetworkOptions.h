#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The game's network options, taken out of its command line before the window size is read from what is left:
//   --host [--port P]                       wait for one player and play red (port 7750 unless given; 0: any free)
//   --join ADDRESS[:PORT]                   play blue against a host
//   --connect ADDRESS[:PORT] [--room NAME]  play on a match server, in a room or the next quick match
//   --watch ADDRESS[:PORT] --room NAME      watch the match of a room on a match server
class NetworkOptions {
public:
    enum class Mode { None, Host, Join, Connect, Watch };

    Mode mode = Mode::None;
    std::string address;
    std::uint16_t port = 7750;
    std::string room;
    // One line saying what is wrong, or "".
    std::string error;
    // The program name and every argument that is not a network option, in order.
    std::vector<const char*> rest;

    static NetworkOptions parse(int argc, const char* const* argv);
    static const char* usage();
};
