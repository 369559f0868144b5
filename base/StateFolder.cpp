#include "base/StateFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace {

// Makes every missing folder of path, as mkdir -p does.
bool makeFolders(const std::string& path, std::string& why)
{
    for (std::size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        const std::string part = slash == std::string::npos ? path : path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            why = "cannot make " + part + ": " + std::strerror(errno);
            return false;
        }
        if (slash == std::string::npos)
            return true;
    }
}

}  // namespace

std::string stateFolder(std::string& why)
{
    const char* xdg = std::getenv("XDG_STATE_HOME");
    std::string base;
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') {
            why = "neither XDG_STATE_HOME nor HOME names a folder";
            return std::string();
        }
        base = std::string(home) + "/.local/state";
    }
    const std::string folder = base + "/kelvoshard";
    if (!makeFolders(folder, why))
        return std::string();
    return folder;
}
