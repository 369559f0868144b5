// A recording's file on a disk that holds it and on one that does not: only a whole file is ever under the
// recording's name, and a failure is told once with the system's words. And the record folder the server makes, or
// refuses, at start.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/RecordingFile.h"
#include "server/RecordFolder.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

std::string contents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Text of about `bytes` bytes in recording lines, different on every line.
std::string lines(std::size_t bytes)
{
    std::string text;
    for (int line = 0; text.size() < bytes; ++line)
        text += "r " + std::to_string(line * 7919) + "\n";
    return text;
}

// A file that holds all it is given: nothing under the recording's name until it is finished, then all of it and no
// ".part" left, nothing told.
TEST(RecordingFile, IsGivenItsNameOnlyWhenFinishedAndThenHoldsEveryByte)
{
    TempDir folder;
    const std::string path = folder.path() + "/match-1.rec";
    // Less than one buffer, and many buffers.
    for (const std::size_t size : {std::size_t{40}, std::size_t{300000}}) {
        SCOPED_TRACE(size);
        std::vector<std::string> told;
        const std::string text = lines(size);
        {
            RecordingFile file(path, [&](const std::string& why) { told.push_back(why); });
            file.stream() << text;
            EXPECT_FALSE(fs::exists(path));
            EXPECT_TRUE(fs::exists(path + ".part"));
            EXPECT_TRUE(file.finish());
            EXPECT_TRUE(file.finish());
        }
        EXPECT_EQ(std::vector<std::string>(), told);
        EXPECT_EQ(text, contents(path));
        EXPECT_FALSE(fs::exists(path + ".part"));
        fs::remove(path);
    }
}

// Each way a recording can fail to reach the disk: it is told once, in the system's words, and nothing is under the
// recording's name afterwards; a file that was never finished stays under its ".part" name.
TEST(RecordingFile, AFailureIsToldOnceAndNothingBrokenGetsTheRecordingsName)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    enum class Fault { DiskFull, Removed, NoFolder, NeverFinished };
    struct Case {
        const char* what;
        Fault fault;
        std::size_t bytes;
        // The words told; "" when nothing is.
        std::string why;
        // Whether the failure is told before the file is finished, as the bytes are written.
        bool toldWhileWriting;
    };
    const Case cases[] = {
        {"a full disk under many buffers", Fault::DiskFull, 300000, std::strerror(ENOSPC), true},
        {"a full disk under less than a buffer", Fault::DiskFull, 40, std::strerror(ENOSPC), false},
        {"the file removed while written", Fault::Removed, 300000, std::strerror(ENOENT), false},
        {"a folder that is not there", Fault::NoFolder, 300000, std::strerror(ENOENT), true},
        {"a recording never finished", Fault::NeverFinished, 300000, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        const std::string path = folder.path() + (c.fault == Fault::NoFolder ? "/missing" : "") + "/match-4.rec";
        // The file the recording writes leads to a device that is always full.
        if (c.fault == Fault::DiskFull)
            fs::create_symlink("/dev/full", path + ".part");
        std::vector<std::string> told;
        {
            RecordingFile file(path, [&](const std::string& why) { told.push_back(why); });
            if (c.fault == Fault::Removed)
                fs::remove(path + ".part");
            file.stream() << lines(c.bytes);
            EXPECT_EQ(c.toldWhileWriting ? 1u : 0u, told.size());
            if (c.fault != Fault::NeverFinished) {
                EXPECT_FALSE(file.finish());
                EXPECT_FALSE(file.finish());
                EXPECT_TRUE(file.failed());
            }
            file.stream() << lines(c.bytes);
        }
        EXPECT_EQ(c.why.empty() ? std::vector<std::string>() : std::vector<std::string>{c.why}, told);
        EXPECT_FALSE(fs::exists(path));
        if (c.fault == Fault::NeverFinished)
            EXPECT_TRUE(fs::exists(path + ".part"));
    }
}

// What was written before a failure is dropped, so that its space is free for the other recordings, and the file
// stays under its ".part" name, which keeps the name taken; whatever stands under the recording's name is untouched.
TEST(RecordingFile, AFileThatFailsIsLeftEmptyUnderItsPartName)
{
    TempDir folder;
    const std::string path = folder.path() + "/match-2.rec";
    // A folder in the recording's place: the file cannot be given its name.
    folder.write("match-2.rec/kept", "kept\n");
    std::vector<std::string> told;
    RecordingFile file(path, [&](const std::string& why) { told.push_back(why); });
    file.stream() << lines(300000);
    EXPECT_GT(fs::file_size(path + ".part"), 0u);
    EXPECT_FALSE(file.finish());
    EXPECT_EQ(std::vector<std::string>{std::strerror(EISDIR)}, told);
    EXPECT_EQ(0u, fs::file_size(path + ".part"));
    EXPECT_EQ("kept\n", contents(path + "/kept"));
}

// The record folder at start: made when missing (its last part only, mode 0750), taken as it is when there, and
// refused with one line naming it and why when it cannot be a folder to write in.
TEST(RecordFolder, IsMadeWhenMissingAndRefusedNamingItWhenItCannotBeWrittenIn)
{
    struct Case {
        const char* what;
        // Below the test's folder; "file" is a regular file there.
        std::string folder;
        bool ready;
        bool made;
        std::string why;
    };
    const Case cases[] = {
        {"a folder that is there", "", true, false, ""},
        {"a folder that is missing", "records", true, true, ""},
        {"a folder whose parent is missing", "gone/records", false, false, std::strerror(ENOENT)},
        {"a regular file", "file", false, false, std::strerror(ENOTDIR)},
        {"a folder under a regular file", "file/records", false, false, std::strerror(ENOTDIR)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir root;
        root.write("file", "not a folder\n");
        const std::string folder = root.path() + (c.folder.empty() ? "" : "/" + c.folder);
        bool made = !c.made;
        std::string why;
        EXPECT_EQ(c.ready, RecordFolder::prepare(folder, made, why));
        EXPECT_EQ(c.made, made);
        if (c.ready) {
            EXPECT_EQ("", why);
            EXPECT_TRUE(fs::is_directory(folder));
        } else {
            EXPECT_EQ("cannot record into " + folder + ": " + c.why, why);
        }
        if (c.made) {
            struct stat found {};
            ASSERT_EQ(0, ::stat(folder.c_str(), &found));
            EXPECT_EQ(0750 & ~currentUmask(), found.st_mode & 0777);
        }
    }
}

}  // namespace
