// Arbitrary bytes as a player's name and as an identity file: the name check never crashes and passes only 1 to 20
// code points of UTF-8 without control characters; the file reader refuses what is no identity in one line naming
// the file, and an identity it reads is written back byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "net/PlayerIdentity.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

// A folder of the run's own under /tmp, removed with its two files when the run ends.
struct Folder {
    Folder()
    {
        char pattern[] = "/tmp/kelvo-fuzz-identity-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made != nullptr ? made : "";
    }
    ~Folder()
    {
        unlink((path + "/identity").c_str());
        unlink((path + "/again").c_str());
        rmdir(path.c_str());
    }
    std::string path;
};

const std::string& folder()
{
    static const Folder made;
    return made.path;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FUZZ_CHECK(descriptor >= 0);
    FUZZ_CHECK(write(descriptor, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    close(descriptor);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string problem = PlayerIdentity::nameProblem(text);
    if (problem.empty()) {
        FUZZ_CHECK(size >= 1 && size <= 4 * PlayerIdentity::mostNameCodePoints);
        for (unsigned char byte : text)
            FUZZ_CHECK(byte >= 0x20 && byte != 0x7F);
    } else {
        FUZZ_CHECK(problem.find('\n') == std::string::npos);
    }

    const std::string path = folder() + "/identity";
    writeFile(path, text);
    std::string why;
    const std::optional<PlayerIdentity> identity = PlayerIdentity::load(path, why);
    if (!identity) {
        FUZZ_CHECK(why.compare(0, path.size() + 2, path + ": ") == 0);
        FUZZ_CHECK(why.find('\n') == std::string::npos);
        return 0;
    }
    FUZZ_CHECK(PlayerIdentity::nameProblem(identity->name()).empty());
    const std::string again = folder() + "/again";
    FUZZ_CHECK(identity->save(again, why));
    std::ifstream file(again, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    FUZZ_CHECK(written == text);
    return 0;
}
