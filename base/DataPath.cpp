#include "base/DataPath.h"

#include <algorithm>
#include <unistd.h>

std::string workingDirectory()
{
    // Paths of up to 260 characters are what the game was built for; longer ones are still read in full.
    char buffer[4096] = {};
    if (getcwd(buffer, sizeof(buffer)) == nullptr)
        return std::string();
    return std::string(buffer);
}

std::string nativePath(const std::string& path)
{
    std::string result = path;
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

std::string dataPath(const std::string& relativePath)
{
    return workingDirectory() + nativePath(relativePath);
}

std::string fileNameOf(const std::string& path)
{
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}
