// The data checker on the shipped data and on copies of it with one mistake each: every mistake is named by file and
// line (or by file, for files the game names itself), and the shipped data passes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <IL/il.h>

#include "sim/DataCheck.h"
#include "tests/support/TempDir.h"
#include "tests/support/JoinedLines.h"

namespace {

namespace fs = std::filesystem;

// The first test checks this tree where it stands; the second only copies from it and plants its
// mistakes in the copy.
const std::string kData = std::string(KELVO_SOURCE_DIR) + "/data";

// Gives the whole file as one string. Binary mode keeps line endings as they are stored, so text
// that passes through here and writeFile comes back byte for byte; a file that cannot be opened
// gives an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Replaces the whole content, creating the file if it is absent. The stream closes when the
// function returns, so the checker that runs afterwards reads the complete text.
void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

// Line n (1-based) of a file replaced by line.
void replaceLine(const std::string& path, int n, const std::string& line)
{
    const std::string text = readFile(path);
    std::size_t start = 0;
    for (int i = 1; i < n; ++i)
        start = text.find('\n', start) + 1;
    // The tail begins at the old line's own newline, which must exist because substr throws when
    // given npos. Keeping that newline leaves the number of every later line unchanged, and the
    // expected messages rely on those numbers.
    writeFile(path, text.substr(0, start) + line + text.substr(text.find('\n', start)));
}

class DataCheckTest : public ::testing::Test {
protected:
    // DevIL has to be initialised before its first use; once for the whole suite is enough.
    static void SetUpTestSuite() { ilInit(); }
};

TEST_F(DataCheckTest, TheShippedDataHasNoProblem)
{
    const DataCheck check = DataCheck::run(kData);
    EXPECT_TRUE(check.problems.empty()) << joined(check.problems);
    // Three configuration files, the height maps, the font, and every picture, model and shader named.
    EXPECT_GT(check.files, 60);
    // The count comes from the result itself, so adding a data file does not break this check,
    // while the wording around it is fixed.
    EXPECT_EQ(check.summary("data"), "check: no problems in data (" + std::to_string(check.files) + " files read)");
}

TEST_F(DataCheckTest, EachMistakeInACopyIsNamedByFileAndLine)
{
    const struct {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; each gets the
        // root of the copy it is to damage.
        void (*breakIt)(const std::string& data);
        // One mistake can yield two lines: a unit kind with a bad value is not counted, leaving 4
        // of 5, so the refusal to start a match follows. A renamed ancient still counts as the
        // fifth kind and gives one line.
        std::vector<std::string> expected;
    } cases[] = {
        {"a word for hit points",
         [](const std::string& data) { replaceLine(data + "/base/unitconfig.txt", 23, "many"); },
         {"unitconfig.txt line 23: expected an integer (hit points), got \"many\"",
          "Cannot start a match: unitconfig.txt gave 4 unit kinds, 5 are needed"}},
        {"a model index beyond the table",
         [](const std::string& data) { replaceLine(data + "/base/unitconfig.txt", 11, "99"); },
         {"unitconfig.txt line 11: model index 99 is outside the 15 models",
          "Cannot start a match: unitconfig.txt gave 4 unit kinds, 5 are needed"}},
        {"the ancient renamed",
         [](const std::string& data) { replaceLine(data + "/base/unitconfig.txt", 82, "keep"); },
         {"unitconfig.txt line 82: the fifth unit kind is the ancient each team defends; expected the name "
          "\"ancient\", got \"keep\""}},
        {"a missing texture",
         [](const std::string& data) { replaceLine(data + "/base/assetconfig.txt", 3, "\\Texture\\gone.png"); },
         {"assetconfig.txt line 3: cannot open \"\\Texture\\gone.png\""}},
        {"a card picture that is no picture",
         [](const std::string& data) { writeFile(data + "/Texture/card cleric.png", "not a picture at all"); },
         {"assetconfig.txt line 50: \"\\Texture\\card cleric.png\" does not decode as a picture"}},
        {"three cards",
         [](const std::string& data) { replaceLine(data + "/base/assetconfig.txt", 51, "end"); },
         {"Cannot start a match: assetconfig.txt gave 3 card pictures, 4 are needed"}},
        {"a missing far model",
         [](const std::string& data) { fs::remove(data + "/Models/bow far.obj"); },
         {"assetconfig.txt line 58: cannot open \"\\Models\\bow far.obj\""}},
        {"a far model line naming no model",
         [](const std::string& data) {
             // Models are numbered from 0, so with 15 of them 14 is the last valid number and 15
             // the first one outside.
             replaceLine(data + "/base/assetconfig.txt", 60, "15 \\Models\\cleric body far.obj");
         },
         {"assetconfig.txt line 60: model number 15 is outside the 15 models; the line is skipped"}},
        {"a layout size that is no size",
         [](const std::string& data) { replaceLine(data + "/base/Interface/firsttry.txt", 4, "wide"); },
         {"firsttry.txt line 4: expected \"whole\" or two integers, got \"wide\""}},
        {"a missing layout picture",
         [](const std::string& data) { fs::remove(data + "/Texture/ui frame.png"); },
         {"firsttry.txt line 11: cannot open \"\\Texture\\ui frame.png\""}},
        {"a missing shader the game names itself",
         [](const std::string& data) { fs::remove(data + "/Shader/text.fs"); },
         {"text.fs: cannot open \"\\Shader\\text.fs\""}},
        {"a height map that is no picture",
         [](const std::string& data) { writeFile(data + "/base/Heightmap.bmp", "BM"); },
         {"Heightmap.bmp: \"\\base\\Heightmap.bmp\" does not decode as a picture",
          "Heightmap.bmp: gives no height grid, so every unit walks at the lowest height"}},
        {"a sound that is no sound",
         [](const std::string& data) { writeFile(data + "/Sound/heal.wav", "RIFF"); },
         {"heal.wav: \"\\Sound\\heal.wav\" could not be read: Format not recognised."}},
        {"no unit file",
         [](const std::string& data) { fs::remove(data + "/base/unitconfig.txt"); },
         {"unitconfig.txt: cannot open \"\\base\\unitconfig.txt\"",
          "Cannot start a match: unitconfig.txt gave 0 unit kinds, 5 are needed"}},
    };
    for (const auto& c : cases) {
        // All cases share one test, so a failure needs the name of its case.
        SCOPED_TRACE(c.what);
        // A new folder for each case keeps one mistake from showing up in the next case's
        // problems.
        TempDir fresh;
        // Without the recursive option the contents of subfolders such as base/Interface would not
        // be copied.
        fs::copy(kData, fresh.path() + "/data", fs::copy_options::recursive);
        const std::string data = fresh.path() + "/data";
        c.breakIt(data);
        const DataCheck check = DataCheck::run(data);
        // Every expected line, and nothing else, in the order given.
        EXPECT_EQ(joined(check.problems), joined(c.expected));
        // Searching backwards from position 0 can match only at the start, so this tests a prefix.
        // Stopping at "problem" lets it fit both one problem and several: two expected lines need
        // a summary that begins "check: 2 problem".
        EXPECT_EQ(check.summary("x").rfind("check: " + std::to_string(c.expected.size()) + " problem", 0), 0u)
            << check.summary("x");
    }
}

}  // namespace
