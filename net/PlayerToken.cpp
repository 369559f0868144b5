#include "net/PlayerToken.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "base/StateFolder.h"

namespace {

// The file's bytes: the token in decimal and a line feed, at most 21 bytes.
const std::size_t kMostTokenBytes = 32;

// The file name of claim k (0 for the first) for address, port and room; a room name is the player's own text, so it
// names a file, never a path.
std::string fileName(const std::string& address, std::uint16_t port, const std::string& room, int k)
{
    std::string name = "token-" + address + "-" + std::to_string(port) + "-" + room;
    if (k > 0)
        name += "-" + std::to_string(k + 1);
    for (char& c : name) {
        if (c == '/' || c == '\0')
            c = '_';
    }
    return name;
}

std::uint64_t tokenIn(int descriptor)
{
    char text[kMostTokenBytes + 1] = {};
    const ssize_t got = pread(descriptor, text, kMostTokenBytes, 0);
    if (got <= 0)
        return 0;
    text[got] = '\0';
    char* end = nullptr;
    errno = 0;
    const unsigned long long token = std::strtoull(text, &end, 10);
    return end != text && errno == 0 && (*end == '\n' || *end == '\0') ? token : 0;
}

}  // namespace

PlayerToken PlayerToken::claim(const std::string& address, std::uint16_t port, const std::string& room)
{
    PlayerToken claimed;
    std::string why;
    const std::string folder = stateFolder(why);
    if (folder.empty())
        return claimed;
    for (int k = 0; k < mostFiles; ++k) {
        const std::string path = folder + "/" + fileName(address, port, room, k);
        const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (descriptor < 0)
            return claimed;
        if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            close(descriptor);
            continue;
        }
        claimed.descriptor = descriptor;
        claimed.filePath = path;
        claimed.readToken = tokenIn(descriptor);
        return claimed;
    }
    return claimed;
}

PlayerToken::PlayerToken(PlayerToken&& other) noexcept
    : descriptor(other.descriptor), filePath(std::move(other.filePath)), readToken(other.readToken)
{
    other.descriptor = -1;
}

PlayerToken& PlayerToken::operator=(PlayerToken&& other) noexcept
{
    if (this != &other) {
        release();
        descriptor = other.descriptor;
        filePath = std::move(other.filePath);
        readToken = other.readToken;
        other.descriptor = -1;
    }
    return *this;
}

PlayerToken::~PlayerToken()
{
    release();
}

void PlayerToken::release()
{
    if (descriptor >= 0)
        close(descriptor);
    descriptor = -1;
}

void PlayerToken::keep(std::uint64_t token)
{
    if (descriptor < 0)
        return;
    const std::string text = std::to_string(token) + "\n";
    // A file left short only means the player cannot come back.
    if (ftruncate(descriptor, 0) == 0 && pwrite(descriptor, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
        return;
}

void PlayerToken::forget()
{
    // A file that cannot be emptied keeps a token its server no longer knows, which only makes a new player.
    if (descriptor >= 0 && ftruncate(descriptor, 0) != 0)
        return;
}
