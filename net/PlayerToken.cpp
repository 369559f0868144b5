#include "net/PlayerToken.h"

#include <fstream>

#include "base/StateFolder.h"

namespace net {

std::string tokenFile(const std::string& address, std::uint16_t port, const std::string& room)
{
    std::string why;
    const std::string folder = stateFolder(why);
    if (folder.empty())
        return std::string();
    std::string name = "token-" + address + "-" + std::to_string(port) + "-" + room;
    // A room name is the player's own text: it names a file, never a path.
    for (char& c : name) {
        if (c == '/' || c == '\0')
            c = '_';
    }
    return folder + "/" + name;
}

std::uint64_t readToken(const std::string& path)
{
    std::ifstream in(path);
    unsigned long long token = 0;
    if (path.empty() || !(in >> token))
        return 0;
    return token;
}

void writeToken(const std::string& path, std::uint64_t token)
{
    if (path.empty())
        return;
    std::ofstream out(path, std::ios::trunc);
    out << token << '\n';
}

}  // namespace net
