/*
 * Feeds layout text held in strings to InterfaceLayout::parse and checks the blocks, shader paths
 * and problems that come back, with no window or file involved. The text has two shader lines
 * followed by blocks of title, size, position, picture path and closing line. A table of cases
 * runs through one parameterised test that compares placements and problem line numbers; the
 * single tests after it cover message wording, fallback paths, extreme sizes and the integer
 * reader.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "ui/InterfaceLayout.h"

namespace {

const std::string kShaderLines = "\\Shader\\frag\n\\Shader\\vert\n";

// The position is the lower left corner in pixels with y growing upwards, so "top" gives a large y
// and "bottom" gives 0.
struct Placement {
    int width;
    int height;
    float x;
    float y;
    std::string picture;
};

struct LayoutCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::string text;
    int windowWidth;
    int windowHeight;
    std::vector<Placement> expected;
    // Line numbers of the problems reported, in order.
    std::vector<int> problemLines;
};

std::string block(const std::string& size, const std::string& position, const std::string& picture)
{
    return "title\n" + size + "\n" + position + "\n" + picture + "\nend\n";
}

class LayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTable, PlacesEachPicture)
{
    const LayoutCase& c = GetParam();
    InterfaceLayout layout = InterfaceLayout::parse("firsttry.txt", c.text, c.windowWidth, c.windowHeight);

    // This has to be an ASSERT: the loop below indexes both lists by the expected count and would
    // run past the end of a shorter one.
    ASSERT_EQ(layout.blocks.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
        SCOPED_TRACE("block " + std::to_string(i));
        EXPECT_EQ(layout.blocks[i].width, c.expected[i].width);
        EXPECT_EQ(layout.blocks[i].height, c.expected[i].height);
        EXPECT_EQ(layout.blocks[i].x, c.expected[i].x);
        EXPECT_EQ(layout.blocks[i].y, c.expected[i].y);
        EXPECT_EQ(layout.blocks[i].picturePath, c.expected[i].picture);
    }
    std::vector<int> problemLines;
    for (const DataProblem& problem : layout.problems)
        problemLines.push_back(problem.line);
    EXPECT_EQ(problemLines, c.problemLines);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LayoutTable,
    ::testing::Values(
        LayoutCase{"ShadersOnly", kShaderLines, 1280, 720, {}, {}},
        LayoutCase{"ShadersOnlyWithoutFinalLineFeed", "\\Shader\\frag\n\\Shader\\vert", 1280, 720, {}, {}},
        LayoutCase{"WholeBottom",
                   kShaderLines + block("whole", "bottom", "\\a.png"),
                   1280,
                   720,
                   {{1280, 720, 0, 0, "\\a.png"}},
                   {}},
        LayoutCase{
            "WholeTop", kShaderLines + block("whole", "top", "\\a.png"), 1280, 720, {{1280, 720, 0, 0, "\\a.png"}}, {}},
        LayoutCase{"WholeCenter",
                   kShaderLines + block("whole", "center", "\\a.png"),
                   1280,
                   720,
                   {{1280, 720, 0, 0, "\\a.png"}},
                   {}},
        LayoutCase{"TopCentresAndTouchesTheTop",
                   kShaderLines + block("400 100", "top", "\\a.png"),
                   1280,
                   720,
                   {{400, 100, 440, 620, "\\a.png"}},
                   {}},
        LayoutCase{"CenterTruncatesBothWays",
                   kShaderLines + block("401 101", "center", "\\a.png"),
                   1280,
                   720,
                   {{401, 101, 439, 309, "\\a.png"}},
                   {}},
        LayoutCase{"SingleNumbersMeanBothValues",
                   kShaderLines + block("300", "50", "\\a.png"),
                   1280,
                   720,
                   {{300, 300, 50, 50, "\\a.png"}},
                   {}},
        LayoutCase{"TwoSpacesSkipLeadingBlank",
                   kShaderLines + block("800  600", "bottom", "\\a.png"),
                   1280,
                   720,
                   {{800, 600, 240, 0, "\\a.png"}},
                   {}},
        LayoutCase{"TextAfterTheSecondNumberIsIgnored",
                   kShaderLines + block("800 600 extra", "+7 -3", "\\a.png"),
                   1280,
                   720,
                   {{800, 600, 7, -3, "\\a.png"}},
                   {}},
        LayoutCase{"NegativePositionIsKept",
                   kShaderLines + block("250 150", "-90 10", "\\a.png"),
                   1280,
                   720,
                   {{250, 150, -90, 10, "\\a.png"}},
                   {}},
        LayoutCase{"OnePixelTooWideTruncatesToZero",
                   kShaderLines + block("1281 10", "bottom", "\\a.png"),
                   1280,
                   720,
                   {{1281, 10, 0, 0, "\\a.png"}},
                   {}},
        LayoutCase{"TitleAndClosingMayBeKeywordsOrEmpty",
                   kShaderLines + "whole\n10 10\n1 2\n\\a.png\ntop\n\n20 20\ncenter\n\\b.png\n\n",
                   100,
                   100,
                   {{10, 10, 1, 2, "\\a.png"}, {20, 20, 40, 40, "\\b.png"}},
                   {}},
        LayoutCase{"MissingClosingLineStillBuilds",
                   kShaderLines + "title\n10 20\n1 2\n\\a.png",
                   100,
                   100,
                   {{10, 20, 1, 2, "\\a.png"}},
                   {}},
        LayoutCase{"EndAfterTitle",
                   kShaderLines + block("10", "1", "\\a.png") + "title\n",
                   100,
                   100,
                   {{10, 10, 1, 1, "\\a.png"}},
                   {9}},
        LayoutCase{"EndAfterSize", kShaderLines + "title\n10 20\n", 100, 100, {}, {5}},
        LayoutCase{"EndAfterPosition", kShaderLines + "title\n10 20\n1 2\n", 100, 100, {}, {6}},
        LayoutCase{"BadSizeSkipsOnlyItsBlock",
                   kShaderLines + block("abc", "top", "\\a.png") + block("10 20", "3 4", "\\b.png"),
                   100,
                   100,
                   {{10, 20, 3, 4, "\\b.png"}},
                   {4}},
        LayoutCase{"BadPositionSkipsOnlyItsBlock",
                   kShaderLines + block("10 20", "left", "\\a.png") + block("5", "top", "\\b.png"),
                   100,
                   100,
                   {{5, 5, 47, 95, "\\b.png"}},
                   {5}},
        LayoutCase{"BadSecondNumber", kShaderLines + block("10 x", "1 2", "\\a.png"), 100, 100, {}, {4}},
        LayoutCase{"SizeKeywordIsNoPosition", kShaderLines + block("10 10", "whole", "\\a.png"), 100, 100, {}, {5}},
        LayoutCase{"NumberBeyondInt", kShaderLines + block("2147483648 10", "1 1", "\\a.png"), 100, 100, {}, {4}},
        LayoutCase{"CrLfReadsLikeLf",
                   "\\Shader\\frag\r\n\\Shader\\vert\r\ntitle\r\n400 100\r\ntop\r\n\\a.png\r\nend\r\n",
                   1280,
                   720,
                   {{400, 100, 440, 620, "\\a.png"}},
                   {}},
        LayoutCase{"CrLfLastLineNeedsNoLineFeed",
                   "\\Shader\\frag\r\n\\Shader\\vert\r\ntitle\r\n400 100\r\ntop\r\n\\a.png\r",
                   1280,
                   720,
                   {{400, 100, 440, 620, "\\a.png"}},
                   {}},
        LayoutCase{"MissingVertexLine", "\\Shader\\frag\n", 100, 100, {}, {2}},
        LayoutCase{"EmptyFile", "", 100, 100, {}, {1, 2}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(LayoutFile, ShaderLinesComeFragmentFirst)
{
    // The lines end in CR LF, and a carriage return left on the path would make these comparisons
    // fail.
    InterfaceLayout layout = InterfaceLayout::parse("firsttry.txt", "\\Shader\\f.glsl\r\n\\Shader\\v.glsl\r\n", 64, 64);
    EXPECT_EQ(layout.fragmentShaderPath, "\\Shader\\f.glsl");
    EXPECT_EQ(layout.vertexShaderPath, "\\Shader\\v.glsl");
    EXPECT_TRUE(layout.problems.empty());
}

TEST(LayoutFile, MissingShaderLinesFallBackToThePictureShaders)
{
    InterfaceLayout layout = InterfaceLayout::parse("firsttry.txt", "\n", 64, 64);
    EXPECT_EQ(layout.fragmentShaderPath, "\\Shader\\interface.fragmentshader");
    EXPECT_EQ(layout.vertexShaderPath, "\\Shader\\interface.vertexshader");
    ASSERT_EQ(layout.problems.size(), 2u);
    EXPECT_EQ(layout.problems[0].message(), "firsttry.txt line 1: expected a fragment shader path, got \"\"");
    EXPECT_EQ(layout.problems[1].message(),
              "firsttry.txt line 2: expected a vertex shader path, got the end of the file");
}

TEST(LayoutFile, ProblemNamesFileLineAndWhatWasExpected)
{
    InterfaceLayout layout = InterfaceLayout::parse(
        "firsttry.txt", kShaderLines + block("whole", "top", "\\a.png") + block("abc", "top", "\\b.png"), 1280, 720);
    ASSERT_EQ(layout.problems.size(), 1u);
    EXPECT_EQ(layout.problems[0].message(), "firsttry.txt line 9: expected \"whole\" or two integers, got \"abc\"");
    ASSERT_EQ(layout.blocks.size(), 1u);
    // Line numbers start at 1 and stay with the block, so later messages can point back into the
    // file.
    EXPECT_EQ(layout.blocks[0].titleLine, 3);
    EXPECT_EQ(layout.blocks[0].pictureLine, 6);
}

TEST(LayoutFile, ExtremeSizesDoNotOverflowThePlacement)
{
    // One number stands for both values, so width and height are both INT_MIN. The free width is
    // then 1280 + 2147483648 = 2147484928, more than an int can hold, so the subtraction has to be
    // done in a wider type before halving. The expected values use long long for the same reason.
    InterfaceLayout layout =
        InterfaceLayout::parse("firsttry.txt", kShaderLines + block("-2147483648", "top", "\\a.png"), 1280, 720);
    ASSERT_EQ(layout.blocks.size(), 1u);
    EXPECT_EQ(layout.blocks[0].width, INT_MIN);
    EXPECT_EQ(layout.blocks[0].x, static_cast<float>((1280LL + 2147483648LL) / 2));
    EXPECT_EQ(layout.blocks[0].y, static_cast<float>(720LL + 2147483648LL));
}

// value counts only when readable is true; the zeros in the other rows are fillers.
struct IntegerCase {
    const char* text;
    bool readable;
    int value;
};

TEST(LayoutFile, IntegersReadLikeStrtol)
{
    // Leading blanks and a sign are accepted and text after the digits is ignored, but at least
    // one digit is needed. Both ends of the int range are readable and one step beyond either is
    // not. The run of twenty nines would not fit in 64 bits either, so a reader that merely widens
    // to long and then compares has to notice that overflow too.
    const std::vector<IntegerCase> cases = {
        {"42", true, 42},
        {"  \t-17x", true, -17},
        {"+5", true, 5},
        {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"x1", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const IntegerCase& c : cases) {
        SCOPED_TRACE(c.text);
        int value = 0;
        EXPECT_EQ(InterfaceLayout::readInteger(c.text, value), c.readable);
        // What a failed read leaves in value is deliberately not tested, so callers should go by
        // the returned bool.
        if (c.readable)
            EXPECT_EQ(value, c.value);
    }
}

}  // namespace
