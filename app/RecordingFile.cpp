#include "app/RecordingFile.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Bytes held before they are written: a recording grows by a few bytes a step, and a server holds one per match.
const std::size_t kBufferBytes = 8192;

// The folder of path, for syncing its entries.
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

RecordingFile::RecordingFile(const std::string& path, Failure failure)
    : finalPath(path), partPath(path + partSuffix), tell(std::move(failure)), buffer(kBufferBytes), out(this)
{
    descriptor = ::open(partPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        report(std::strerror(errno));
        return;
    }
    setp(buffer.data(), buffer.data() + buffer.size());
}

RecordingFile::~RecordingFile()
{
    if (descriptor >= 0)
        ::close(descriptor);
}

int RecordingFile::overflow(int c)
{
    if (!drain())
        return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int RecordingFile::sync()
{
    return drain() ? 0 : -1;
}

bool RecordingFile::drain()
{
    if (hasFailed || descriptor < 0)
        return false;
    const char* next = pbase();
    while (next < pptr()) {
        const ssize_t written = ::write(descriptor, next, static_cast<std::size_t>(pptr() - next));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write of no bytes at all is taken as the disk being full, which is what it means for a file.
            if (written == 0)
                errno = ENOSPC;
            fail();
            return false;
        }
        next += written;
    }
    setp(buffer.data(), buffer.data() + buffer.size());
    return true;
}

void RecordingFile::fail()
{
    const std::string why = std::strerror(errno);
    // What was written is dropped, so that its space is free for other files; a file that cannot even be emptied is
    // left as it is, still under its ".part" name.
    const int emptied = descriptor >= 0 ? ::ftruncate(descriptor, 0) : ::truncate(partPath.c_str(), 0);
    (void)emptied;
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
    report(why);
}

void RecordingFile::report(const std::string& why)
{
    if (hasFailed)
        return;
    // Nothing more is held or written.
    setp(nullptr, nullptr);
    hasFailed = true;
    if (tell)
        tell(why);
}

bool RecordingFile::finish()
{
    if (finished)
        return !hasFailed;
    finished = true;
    if (hasFailed || !drain())
        return false;
    if (::fsync(descriptor) != 0) {
        fail();
        return false;
    }
    const int closing = descriptor;
    descriptor = -1;
    if (::close(closing) != 0 || ::rename(partPath.c_str(), finalPath.c_str()) != 0) {
        fail();
        return false;
    }
    // The new name itself reaches the disk with its folder; a failure here still leaves a whole file, so it is not
    // told.
    const int folder = ::open(folderOf(finalPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    return true;
}
