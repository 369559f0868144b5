#include "app/NetworkOptions.h"

#include <cstring>

#include "net/NetEndpoint.h"
#include "net/NetProtocol.h"

NetworkOptions NetworkOptions::parse(int argc, const char* const* argv)
{
    NetworkOptions options;
    options.port = net::defaultPort;
    bool portGiven = false;
    for (int i = 0; i < argc; ++i) {
        const char* word = argv[i];
        if (i > 0 && std::strcmp(word, "--host") == 0) {
            options.mode = options.mode == Mode::None ? Mode::Host : Mode::None;
            if (options.mode == Mode::None) {
                options.error = "--host and --join cannot be given together";
                return options;
            }
        } else if (i > 0 && std::strcmp(word, "--join") == 0) {
            if (options.mode != Mode::None) {
                options.error = "--host and --join cannot be given together";
                return options;
            }
            if (i + 1 >= argc || !NetEndpoint::splitAddress(argv[i + 1], options.address, options.port)) {
                options.error = "--join needs ADDRESS[:PORT] (a port from 1 to 65535)";
                return options;
            }
            options.mode = Mode::Join;
            ++i;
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
    return options;
}

const char* NetworkOptions::usage()
{
    return "usage: kelvoshard [WIDTH HEIGHT] [--host [--port P] | --join ADDRESS[:PORT]]\n";
}
