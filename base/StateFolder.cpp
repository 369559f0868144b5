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

// The folder kelvoshard below the XDG folder named by variable, or below ~/fallback when that is unset or not an
// absolute path.
std::string userFolder(const char* variable, const char* fallback, std::string& why)
{
    const char* xdg = std::getenv(variable);
    std::string base;
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') {
            why = std::string("neither ") + variable + " nor HOME names a folder";
            return std::string();
        }
        base = std::string(home) + "/" + fallback;
    }
    const std::string folder = base + "/kelvoshard";
    if (!makeFolders(folder, why))
        return std::string();
    return folder;
}

}  // namespace

std::string stateFolder(std::string& why)
{
    return userFolder("XDG_STATE_HOME", ".local/state", why);
}

std::string dataFolder(std::string& why)
{
    return userFolder("XDG_DATA_HOME", ".local/share", why);
}
