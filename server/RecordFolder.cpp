#include "server/RecordFolder.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/RecordingFile.h"

namespace {

const char* const kPrefix = "match-";
const char* const kExtension = ".rec";
// The folder a server makes for its recordings: its own and its group's to read, its own to write.
const mode_t kFolderMode = 0750;

// The number in name when name is "match-N.rec" or "match-N.rec.part"; 0 otherwise.
int numberIn(const std::string& name)
{
    const std::string prefix = kPrefix;
    if (name.compare(0, prefix.size(), prefix) != 0)
        return 0;
    std::size_t end = prefix.size();
    int number = 0;
    while (end < name.size() && name[end] >= '0' && name[end] <= '9' && number <= 99999999)
        number = number * 10 + (name[end++] - '0');
    const std::string tail = name.substr(end);
    const std::string finished = kExtension;
    if (end == prefix.size() || (tail != finished && tail != finished + RecordingFile::partSuffix))
        return 0;
    return number;
}

}  // namespace

bool RecordFolder::prepare(const std::string& folder, bool& made, std::string& why)
{
    const auto refuse = [&](int error) {
        why = "cannot record into " + folder + ": " + std::strerror(error);
        return false;
    };
    made = ::mkdir(folder.c_str(), kFolderMode) == 0;
    if (!made && errno != EEXIST)
        return refuse(errno);
    struct stat found {};
    if (::stat(folder.c_str(), &found) != 0)
        return refuse(errno);
    if (!S_ISDIR(found.st_mode))
        return refuse(ENOTDIR);
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return refuse(errno);
    return true;
}

std::string RecordFolder::recordingPath(const std::string& folder, int number)
{
    // Only a file of this name is a recording to hand out (to replay, or to send to whoever asks for one): it is
    // given this name only once whole, and is written until then under another (RecordingFile).
    return folder + "/" + kPrefix + std::to_string(number) + kExtension;
}

int RecordFolder::highestNumber(const std::string& folder)
{
    int highest = 0;
    if (folder.empty())
        return highest;
    DIR* listing = ::opendir(folder.c_str());
    for (dirent* entry = listing != nullptr ? ::readdir(listing) : nullptr; entry != nullptr;
         entry = ::readdir(listing)) {
        const int number = numberIn(entry->d_name);
        if (number > highest)
            highest = number;
    }
    if (listing != nullptr)
        ::closedir(listing);
    return highest;
}
