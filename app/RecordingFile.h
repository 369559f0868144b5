#pragma once

#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

// A recording's file, written under its name with ".part" added and given its name only when it was finished and
// every byte of it reached the disk (written, synced, closed, then renamed). A file of that name is therefore whole;
// one that failed is left empty under the ".part" name, which keeps its name from being given again and frees its
// space. The first failure (opening, writing, syncing, closing or renaming) is told once, with the system's words
// for it; later writes are dropped.
class RecordingFile : private std::streambuf {
public:
    // Added to the name while the file is written.
    static constexpr const char* partSuffix = ".part";
    // Told the system's words for a failure (strerror), once.
    using Failure = std::function<void(const std::string& why)>;

    // Opens path + partSuffix for writing (made anew); a failure to open it is told at once.
    RecordingFile(const std::string& path, Failure failure);
    // A file never finished is closed and left as it is, under its ".part" name.
    ~RecordingFile() override;
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    // Where the recording is written.
    std::ostream& stream() { return out; }
    bool failed() const { return hasFailed; }
    // Writes what is held, syncs the file to the disk, closes it and gives it its name; false (the failure told, the
    // file left empty under its ".part" name) when any of these fails. Only the first call does anything.
    bool finish();

private:
    int overflow(int c) override;
    int sync() override;
    // Writes the buffer's bytes to the file; false after a failure.
    bool drain();
    // Empties the file and closes it, then reports errno's words.
    void fail();
    // Drops every later write and tells why, once.
    void report(const std::string& why);

    std::string finalPath;
    std::string partPath;
    Failure tell;
    std::vector<char> buffer;
    int descriptor = -1;
    bool hasFailed = false;
    bool finished = false;
    std::ostream out;
};
