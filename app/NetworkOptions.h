#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The game's network options, taken out of its command line before the window size is read from what is left:
//   --host [--port P]        wait for one player and play red (port 7750 unless given; 0 binds a free one)
//   --join ADDRESS[:PORT]    play blue against a host
class NetworkOptions {
public:
    enum class Mode { None, Host, Join };

    Mode mode = Mode::None;
    std::string address;
    std::uint16_t port = 7750;
    // One line saying what is wrong, or "".
    std::string error;
    // The program name and every argument that is not a network option, in order.
    std::vector<const char*> rest;

    static NetworkOptions parse(int argc, const char* const* argv);
    static const char* usage();
};
