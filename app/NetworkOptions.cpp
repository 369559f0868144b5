#include "app/NetworkOptions.h"

#include <cstring>
#include <string>

#include "net/NetEndpoint.h"
#include "net/NetProtocol.h"

NetworkOptions NetworkOptions::parse(int argc, const char* const* argv)
{
    NetworkOptions options;
    options.port = net::defaultPort;
    bool portGiven = false;
    bool roomGiven = false;
    for (int i = 0; i < argc; ++i) {
        const char* word = argv[i];
        const Mode asked = i == 0                             ? Mode::None
            : std::strcmp(word, "--host") == 0    ? Mode::Host
            : std::strcmp(word, "--join") == 0    ? Mode::Join
            : std::strcmp(word, "--connect") == 0 ? Mode::Connect
            : std::strcmp(word, "--watch") == 0   ? Mode::Watch
                                                  : Mode::None;
        if (asked != Mode::None) {
            if (options.mode != Mode::None) {
                options.error = "only one of --host, --join, --connect and --watch can be given";
                return options;
            }
            options.mode = asked;
            if (asked == Mode::Host)
                continue;
            if (i + 1 >= argc || !NetEndpoint::splitAddress(argv[i + 1], options.address, options.port)) {
                options.error = std::string(word) + " needs ADDRESS[:PORT] (a port from 1 to 65535)";
                return options;
            }
            ++i;
        } else if (i > 0 && std::strcmp(word, "--room") == 0) {
            if (i + 1 >= argc || std::strlen(argv[i + 1]) > net::maximumRoomBytes) {
                options.error = "--room needs a NAME of at most 32 bytes";
                return options;
            }
            options.room = argv[++i];
            roomGiven = true;
        } else if (i > 0 && std::strcmp(word, "--port") == 0) {
            std::string ignored;
            std::uint16_t port = 0;
            const std::string text = i + 1 < argc ? std::string("x:") + argv[i + 1] : std::string();
            const bool zero = i + 1 < argc && std::strcmp(argv[i + 1], "0") == 0;
            if (!zero && !NetEndpoint::splitAddress(text, ignored, port)) {
                options.error = "--port needs a whole number from 0 to 65535";
                return options;
            }
            options.port = zero ? 0 : port;
            portGiven = true;
            ++i;
        } else {
            options.rest.push_back(word);
        }
    }
    if (portGiven && options.mode != Mode::Host)
        options.error = "--port goes with --host";
    else if (roomGiven && options.mode != Mode::Connect && options.mode != Mode::Watch)
        options.error = "--room goes with --connect or --watch";
    else if (options.mode == Mode::Watch && options.room.empty())
        options.error = "--watch needs the --room NAME of the match";
    return options;
}

const char* NetworkOptions::usage()
{
    return "usage: kelvoshard [WIDTH HEIGHT] [--host [--port P] | --join ADDRESS[:PORT] |\n"
           "                  --connect ADDRESS[:PORT] [--room NAME] | --watch ADDRESS[:PORT] --room NAME]\n";
}
