/*
 * Registers network options with a CLI11 app and has what the user gives written into the caller's
 * variables. The callbacks for the room and the address run while the app parses, after these
 * functions have returned, so the referenced variables must outlive that parse. A refused value
 * throws before the callback assigns anything.
 */
#include "net/NetOptions.h"

#include "base/CommandLine.h"
#include "net/NetAddress.h"
#include "net/NetProtocol.h"

CLI::Option* NetOptions::addPort(CLI::App& app, std::uint16_t& port, const std::string& what)
{
    return CommandLine::addNumber(app, "--port", "P", port, 0, NetAddress::highestPort, what + "; 0 binds a free one, named in the line \"listening on port P\"",
                                  std::to_string(net::defaultPort));
}

CLI::Option* NetOptions::addRoom(CLI::App& app, std::string& room, const std::string& what)
{
    const std::string limit = "a NAME of at most " + std::to_string(net::maximumRoomBytes) + " bytes";
    CLI::Option* option = app.add_option_function<std::string>(
        "--room",
        [&room, limit](const std::string& name) {
            // The size counts bytes, not characters: 32 pass, 33 are refused.
            if (name.size() > net::maximumRoomBytes)
                throw CommandLine::Refusal("--room needs " + limit);
            room = name;
        },
        what + "; " + limit);
    option->type_name("NAME");
    return option;
}

CLI::Option* NetOptions::addAddress(CLI::App& app, const std::string& name, std::string& host, std::uint16_t& port,
                                    const std::string& what)
{
    // True when the name does not start with "--": "--join" is an option and its errors repeat
    // that name, a plain word's errors give the reason alone.
    const bool word = name.rfind("--", 0) != 0;
    CLI::Option* option = app.add_option_function<std::string>(
        name,
        [&host, &port, name, word](const std::string& text) {
            NetAddress address;
            std::string why;
            if (!NetAddress::parse(text, address, why))
                throw CommandLine::Refusal(word ? why : name + " needs ADDRESS[:PORT]: " + why);
            host = address.host;
            port = address.port;
        },
        what + " (PORT " + CommandLine::rangeText(NetAddress::lowestPort, NetAddress::highestPort) + "; default " +
            std::to_string(net::defaultPort) + ")");
    option->type_name("ADDRESS[:PORT]");
    return option;
}
