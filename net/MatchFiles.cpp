/*
 * Builds and compares what two sides must share before a match: protocol, program version and data
 * file hashes. matchFiles() makes this side's list, and handshakeDifferences() checks it against
 * the one in the other side's Hello.
 */
#include "net/MatchFiles.h"

#include <algorithm>
#include <cstdint>

#include "base/DataFiles.h"
#include "base/DataPath.h"
#include "base/DataText.h"
#include "net/NetProtocol.h"

namespace {

std::uint64_t hashOf(const std::string& bytes)
{
    std::uint64_t value = 0xcbf29ce484222325ULL;
    // The byte must be unsigned: a signed char of 0x80 or more would be sign-extended and change
    // the upper bits too, so platforms could disagree on the same file.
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

std::string handshakeDifferences(const NetMessage& hello, const std::string& program,
                                 const std::vector<NetMessage::File>& files)
{
    std::string differs;
    auto note = [&differs](const std::string& what) { differs += differs.empty() ? what : ", " + what; };
    if (hello.protocol != protocolVersion)
        note("the protocol (version " + std::to_string(protocolVersion) + " here, " + std::to_string(hello.protocol) +
             " there)");
    if (hello.program != program)
        note("the program (" + program + " here, " + hello.program + " there)");
    for (const NetMessage::File& own : files) {
        const auto theirs = std::find_if(hello.files.begin(), hello.files.end(),
                                         [&own](const NetMessage::File& file) { return file.name == own.name; });
        if (theirs == hello.files.end() || theirs->hash != own.hash)
            note(own.name);
    }
    // The loop above covers own files that are absent or different there. This one adds just the
    // names unknown here, so a differing file is not noted twice.
    for (const NetMessage::File& theirs : hello.files) {
        const auto own = std::find_if(files.begin(), files.end(),
                                      [&theirs](const NetMessage::File& file) { return file.name == theirs.name; });
        if (own == files.end())
            note(theirs.name);
    }
    return differs.empty() ? differs : differs + " differs";
}

std::vector<NetMessage::File> matchFiles(const std::string& directory)
{
    std::vector<NetMessage::File> files;
    for (const char* path : {DataFiles::unitConfig, DataFiles::assetConfig, DataFiles::heightmap}) {
        std::string bytes;
        if (!readDataFile(directory + path, bytes))
            bytes.clear();
        // The name goes in without its directory, so installations in different places still
        // match.
        files.push_back(NetMessage::File{fileNameOf(path), hashOf(bytes)});
    }
    return files;
}

}  // namespace net
