/*
 * Checks the window size taken from command line arguments, and the turning of backslash paths
 * into native ones below the working directory.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/DataPath.h"
#include "base/ScreenSize.h"
#include "tests/support/TempDir.h"

namespace {

// The arguments after the program name, which the test puts in front itself, and the size they
// should give.
struct CommandLineCase {
    std::vector<const char*> args;
    int width;
    int height;
};

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, GivesTheWindowSize)
{
    const CommandLineCase& c = GetParam();
    std::vector<const char*> argv = {"kelvoshard"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ScreenSize size = ScreenSize::fromCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(size.width(), c.width);
    EXPECT_EQ(size.height(), c.height);
}

// Exactly two arguments set the size; one or three leave 1280 by 720. Text without a number reads
// as 0, and " 640x" as 640. A negative height is kept as it is.
INSTANTIATE_TEST_SUITE_P(Table, CommandLine,
                         ::testing::Values(CommandLineCase{{}, 1280, 720}, CommandLineCase{{"800", "600"}, 800, 600},
                                           CommandLineCase{{"800"}, 1280, 720},
                                           CommandLineCase{{"800", "600", "32"}, 1280, 720},
                                           CommandLineCase{{"abc", "def"}, 0, 0},
                                           CommandLineCase{{" 640x", "-480"}, 640, -480}));

TEST(DataPath, MapsBackslashesAndPrefixesTheWorkingDirectory)
{
    // A directory of its own keeps the result independent of where the tests are started.
    TempDir dir;
    dir.enter();
    EXPECT_EQ(nativePath("\\base\\Interface\\firsttry.txt"), "/base/Interface/firsttry.txt");
    EXPECT_EQ(nativePath("base\\fonts\\arial.ttf"), "base/fonts/arial.ttf");
    EXPECT_EQ(dataPath("\\base\\unitconfig.txt"), workingDirectory() + "/base/unitconfig.txt");
    EXPECT_EQ(workingDirectory().back() == '/', false);
}

}  // namespace
