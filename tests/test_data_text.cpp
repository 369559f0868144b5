// The one way the text data files are cut into lines, named and read, which every reader of them shares.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/DataPath.h"
#include "base/DataText.h"
#include "tests/support/TempDir.h"

namespace {

using Lines = std::vector<std::string>;

TEST(DataText, LinesEndAtLineFeedsAndCarriageReturnsBeforeThemOrTheEnd)
{
    struct Case {
        const char* name;
        std::string text;
        Lines lines;
    };
    // At most one carriage return is dropped per line, and only where it stands directly before a
    // line feed or the end of the text. So "a\r\r\n" gives "a\r", and in "a\n\r" the return after
    // the feed still makes a line, an empty one.
    const Case cases[] = {
        {"empty", "", {}},
        {"one line without a line feed", "end", {"end"}},
        {"a final line feed starts no line", "a\nb\n", {"a", "b"}},
        {"a lone line feed is one empty line", "\n", {""}},
        {"empty lines count", "a\n\n\nb", {"a", "", "", "b"}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"CR at the very end", "a\r\nend\r", {"a", "end"}},
        {"a lone CR at the end is an empty line", "a\n\r", {"a", ""}},
        {"only the last CR is dropped", "a\r\r\nb\r\r", {"a\r", "b\r"}},
        {"a CR inside a line stays", "a\rb\n", {"a\rb"}},
        {"blanks are kept", " a \t\n", {" a \t"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitLines(c.text), c.lines) << c.name;
}

TEST(DataText, AQuotedLineIsOnePrintableLine)
{
    struct Case {
        const char* name;
        std::string line;
        std::string shown;
    };
    // The limit of 60 counts the line's own bytes, not the quotes or dots: 61 bytes come out as
    // 60, then "...", then the closing quote. Quotes inside the line are not escaped. Bytes are
    // replaced one by one, so c3 a9 gives two question marks. That row passes its length, 10,
    // because a string built from the bare literal would end at the zero byte.
    const Case cases[] = {
        {"printable text stays", "ranged \"x\" 1.5", "\"ranged \"x\" 1.5\""},
        {"empty", "", "\"\""},
        {"control bytes, zero bytes and bytes past ASCII", std::string("a\0b\tc\rd\x7f\xc3\xa9", 10),
         "\"a?b?c?d???\""},
        {"60 bytes are kept whole", std::string(60, 'x'), "\"" + std::string(60, 'x') + "\""},
        {"a longer line is cut", std::string(61, 'y'), "\"" + std::string(60, 'y') + "...\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quotedLine(c.line), c.shown) << c.name;
}

TEST(DataText, ProblemsNameTheFileAndTheLine)
{
    const DataProblem problem{"unitconfig.txt", 23, "expected an integer (hit points), got \"abc\""};
    EXPECT_EQ(problem.message(), "unitconfig.txt line 23: expected an integer (hit points), got \"abc\"");
}

TEST(DataText, AFileIsNamedByItsLastPart)
{
    // Slash and backslash both separate, and the last one wins whichever kind it is, so a path
    // ending in one has an empty name.
    EXPECT_EQ(fileNameOf("\\base\\Interface\\firsttry.txt"), "firsttry.txt");
    EXPECT_EQ(fileNameOf("/tmp/x/base\\assetconfig.txt"), "assetconfig.txt");
    EXPECT_EQ(fileNameOf("unitconfig.txt"), "unitconfig.txt");
    EXPECT_EQ(fileNameOf("base/"), "");
}

TEST(DataText, FilesAreReadByteForByte)
{
    TempDir directory;
    const std::string bytes("a\r\nb\0c\r", 7);
    directory.write("base/file.txt", bytes);
    // Starts non-empty so that a read which appends instead of replacing fails.
    std::string text = "left over";
    ASSERT_TRUE(readDataFile(directory.path() + "\\base\\file.txt", text));
    EXPECT_EQ(text, bytes);

    // A failed read must leave the caller's string as it was, not clear it.
    std::string untouched = "untouched";
    EXPECT_FALSE(readDataFile(directory.path() + "\\base\\missing.txt", untouched));
    EXPECT_EQ(untouched, "untouched");
}

}  // namespace
