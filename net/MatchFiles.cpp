#include "net/MatchFiles.h"

#include <cstdint>

#include "base/DataFiles.h"
#include "base/DataPath.h"
#include "base/DataText.h"

namespace {

std::uint64_t hashOf(const std::string& bytes)
{
    std::uint64_t value = 0xcbf29ce484222325ULL;
    for (unsigned char c : bytes) {
        value ^= c;
        value *= 0x100000001b3ULL;
    }
    return value;
}

}  // namespace

namespace net {

std::string programVersion()
{
    return KELVO_PROGRAM_VERSION;
}

std::vector<NetMessage::File> matchFiles(const std::string& directory)
{
    std::vector<NetMessage::File> files;
    for (const char* path : {DataFiles::unitConfig, DataFiles::assetConfig, DataFiles::heightmap}) {
        std::string bytes;
        if (!readDataFile(directory + path, bytes))
            bytes.clear();
        files.push_back(NetMessage::File{fileNameOf(path), hashOf(bytes)});
    }
    return files;
}

}  // namespace net
