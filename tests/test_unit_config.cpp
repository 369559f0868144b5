#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/UnitConfig.h"
#include "game/UnitTemplate.h"
#include "render/BackfaceCelShader.h"
#include "render/Shaderprogram.h"
#include "render/ShadowMappingShader.h"
#include "render/Texture.h"
#include "tests/support/TempDir.h"

namespace {

using Lines = std::vector<std::string>;

// A valid record; index k holds the record's line k + 1.
Lines record(const std::string& name = "melee")
{
    return {"---- a kind ----",
            name,
            "24",
            "16",
            "4",
            "1.8",
            "0.8",
            "3",
            "20",
            "0.8",
            "1",
            "2",
            "3",
            "nil",
            "2",
            "3",
            "0",
            "0",
            "0",
            "1"};
}

// Takes the lines by value, so the caller's record stays unchanged and calls can be nested to
// replace several lines.
Lines with(Lines lines, int recordLine, const std::string& value)
{
    // The line number is 1-based, as in the messages: 3 changes index 2, the hit points. It must
    // lie between 1 and the number of lines, since the access is unchecked and 0 would wrap to a
    // huge index.
    lines[static_cast<std::size_t>(recordLine - 1)] = value;
    return lines;
}

std::string join(const std::vector<Lines>& records, const std::string& end = "\n")
{
    std::string text;
    for (const Lines& r : records) {
        for (const std::string& line : r) {
            text += line + end;
        }
    }
    return text;
}

TEST(UnitConfigParse, ReadsEveryFieldOfARecord)
{
    UnitConfig config = UnitConfig::parse(join({record("melee"), record("ancient")}));
    ASSERT_TRUE(config.problems.empty());
    ASSERT_EQ(config.records.size(), 2u);
    const UnitConfig::Record& r = config.records[0];
    EXPECT_EQ(r.line, 1);
    EXPECT_EQ(r.name, "melee");
    EXPECT_EQ(r.hitPoints, 24);
    EXPECT_FLOAT_EQ(r.acceleration, 16.0f);
    EXPECT_EQ(r.power, 4);
    EXPECT_FLOAT_EQ(r.range, 1.8f);
    EXPECT_FLOAT_EQ(r.cooldown, 0.8f);
    EXPECT_EQ(r.projectileTag, 3);
    EXPECT_EQ(r.mass, 20);
    EXPECT_FLOAT_EQ(r.radius, 0.8f);
    EXPECT_EQ(r.modelIndices, (std::vector<int>{1, 2, 3}));
    // The model lines are kept beside the indices so that a later complaint about a model can
    // still name its place in the file. The fourth model line holds "nil" and so leaves no entry
    // in either list.
    EXPECT_EQ(r.modelLines, (std::vector<int>{11, 12, 13}));
    EXPECT_EQ(r.textureIndices[0], 2);
    EXPECT_EQ(r.textureIndices[1], 3);
    EXPECT_EQ(r.textureIndices[2], 0);
    EXPECT_EQ(r.textureIndices[3], 0);
    EXPECT_EQ(r.shaderIndices[0], 0);
    EXPECT_EQ(r.shaderIndices[1], 1);
    EXPECT_EQ(config.records[1].line, 21);
    EXPECT_EQ(config.records[1].name, "ancient");
}

TEST(UnitConfigParse, NilLinesAddNoModelAndLaterModelsMoveUp)
{
    Lines single = record();
    single[10] = "7";
    single[11] = single[12] = single[13] = "nil";
    Lines gap = record();
    gap[10] = "2";
    gap[11] = "nil";
    gap[12] = "5";
    gap[13] = "6";
    UnitConfig config = UnitConfig::parse(join({single, gap}));
    ASSERT_TRUE(config.problems.empty());
    ASSERT_EQ(config.records.size(), 2u);
    EXPECT_EQ(config.records[0].modelIndices, (std::vector<int>{7}));
    EXPECT_EQ(config.records[1].modelIndices, (std::vector<int>{2, 5, 6}));
    EXPECT_EQ(config.records[1].modelLines, (std::vector<int>{31, 33, 34}));
}

// Replaces one line per case and reads back the matching field. Leading blanks, a plus sign and
// trailing text are accepted, and an integer stops at the first character that does not fit, so
// "2.5" reads as 2.
TEST(UnitConfigParse, NumbersReadLikeTheStandardConversions)
{
    struct Case {
        int line;
        const char* text;
        double expected;
        // Returning double lets integer, float and array fields share one table, as both int and
        // float convert to double without loss.
        std::function<double(const UnitConfig::Record&)> field;
    };
    // The radius case expects 0.001f, not 0.001: the field is a float, and widening it to double
    // keeps the float's rounding, which the double literal would not match. The other fractions,
    // such as 2.25, are exact in both types.
    const Case cases[] = {
        {3, "12abc", 12, [](const UnitConfig::Record& r) { return r.hitPoints; }},
        {5, " -3", -3, [](const UnitConfig::Record& r) { return r.power; }},
        {8, "2.5", 2, [](const UnitConfig::Record& r) { return r.projectileTag; }},
        {9, "+7", 7, [](const UnitConfig::Record& r) { return r.mass; }},
        {4, "1.5e1", 15, [](const UnitConfig::Record& r) { return r.acceleration; }},
        {6, "  2.25 units", 2.25, [](const UnitConfig::Record& r) { return r.range; }},
        {15, "11 red", 11, [](const UnitConfig::Record& r) { return r.textureIndices[0]; }},
        // The edges of the accepted ranges.
        {4, "0", 0, [](const UnitConfig::Record& r) { return r.acceleration; }},
        {4, "100", 100, [](const UnitConfig::Record& r) { return r.acceleration; }},
        {6, "0", 0, [](const UnitConfig::Record& r) { return r.range; }},
        {6, "200", 200, [](const UnitConfig::Record& r) { return r.range; }},
        {7, "0", 0, [](const UnitConfig::Record& r) { return r.cooldown; }},
        {7, "3600", 3600, [](const UnitConfig::Record& r) { return r.cooldown; }},
        {10, "0.001", 0.001f, [](const UnitConfig::Record& r) { return r.radius; }},
        {10, "20", 20, [](const UnitConfig::Record& r) { return r.radius; }},
    };
    for (const Case& c : cases) {
        UnitConfig config = UnitConfig::parse(join({with(record(), c.line, c.text)}));
        // The streamed message is evaluated only when the assertion fails, so front() is not
        // called on an empty list.
        ASSERT_TRUE(config.problems.empty()) << c.text << ": " << config.problems.front().message();
        ASSERT_EQ(config.records.size(), 1u);
        EXPECT_DOUBLE_EQ(c.field(config.records[0]), c.expected) << c.text;
    }
}

// Puts a spoiled record before a good one. A single problem must come out, and the good record
// must survive with its correct starting line.
TEST(UnitConfigParse, ABadRecordIsReportedOnceAndTheNextOneLoads)
{
    struct Case {
        int line;
        const char* text;
        const char* message;
    };
    // Two kinds of range failure are kept apart: "1e99" does not fit a float and is out of range
    // as a number, while "1e30" fits but exceeds the limit of 200. "nil" must match exactly, so
    // "Nil" and "nil " are refused, and the body model may not be "nil" at all. The long text is
    // cut after 60 characters, before the three dots.
    const Case cases[] = {
        {3, "abc", "unitconfig.txt line 3: expected an integer (hit points), got \"abc\""},
        {3, "", "unitconfig.txt line 3: expected an integer (hit points), got \"\""},
        {3, "99999999999", "unitconfig.txt line 3: number out of range (hit points), got \"99999999999\""},
        {4, "fast", "unitconfig.txt line 4: expected a decimal number (acceleration), got \"fast\""},
        {6, "1e99", "unitconfig.txt line 6: number out of range (range), got \"1e99\""},
        {10, ".", "unitconfig.txt line 10: expected a decimal number (radius), got \".\""},
        {11, "nil", "unitconfig.txt line 11: expected an integer (body model index), got \"nil\""},
        {12, "Nil",
         "unitconfig.txt line 12: expected a model index or \"nil\" (first hand part model index), got \"Nil\""},
        {13, "nil ",
         "unitconfig.txt line 13: expected a model index or \"nil\" (second hand part model index), got \"nil \""},
        {9, "0", "unitconfig.txt line 9: expected a mass above 0, got \"0\""},
        {9, "-2", "unitconfig.txt line 9: expected a mass above 0, got \"-2\""},
        // Decimals outside what a designer would mean, nan and inf among them.
        {4, "nan", "unitconfig.txt line 4: expected an acceleration from 0 to 100, got \"nan\""},
        {4, "inf", "unitconfig.txt line 4: expected an acceleration from 0 to 100, got \"inf\""},
        {4, "-1", "unitconfig.txt line 4: expected an acceleration from 0 to 100, got \"-1\""},
        {4, "100.5", "unitconfig.txt line 4: expected an acceleration from 0 to 100, got \"100.5\""},
        {6, "-0.5", "unitconfig.txt line 6: expected a range from 0 to 200, got \"-0.5\""},
        {6, "1e30", "unitconfig.txt line 6: expected a range from 0 to 200, got \"1e30\""},
        {6, "-INFINITY", "unitconfig.txt line 6: expected a range from 0 to 200, got \"-INFINITY\""},
        {7, "-1", "unitconfig.txt line 7: expected a cooldown from 0 to 3600 seconds, got \"-1\""},
        {7, "NaN", "unitconfig.txt line 7: expected a cooldown from 0 to 3600 seconds, got \"NaN\""},
        {7, "1e6", "unitconfig.txt line 7: expected a cooldown from 0 to 3600 seconds, got \"1e6\""},
        {10, "0", "unitconfig.txt line 10: expected a radius above 0 and at most 20, got \"0\""},
        // A picture saved as the unit file: its bytes are shown as '?' and a long line is cut, so the message stays
        // one printable line.
        {3, "\x89PNG\x1a\x01\x7f", "unitconfig.txt line 3: expected an integer (hit points), got \"?PNG???\""},
        {3, "twenty four hit points, which is what a brute of this size should take",
         "unitconfig.txt line 3: expected an integer (hit points), got "
         "\"twenty four hit points, which is what a brute of this size s...\""},
        {10, "-0.8", "unitconfig.txt line 10: expected a radius above 0 and at most 20, got \"-0.8\""},
        {10, "25", "unitconfig.txt line 10: expected a radius above 0 and at most 20, got \"25\""},
        {10, "nan", "unitconfig.txt line 10: expected a radius above 0 and at most 20, got \"nan\""},
        {18, "x", "unitconfig.txt line 18: expected an integer (blue specular texture index), got \"x\""},
        {20, "y", "unitconfig.txt line 20: expected an integer (outline shader index), got \"y\""},
    };
    for (const Case& c : cases) {
        UnitConfig config = UnitConfig::parse(join({with(record("broken"), c.line, c.text), record("fine")}));
        ASSERT_EQ(config.problems.size(), 1u) << c.text;
        EXPECT_EQ(config.problems[0].message(), c.message);
        ASSERT_EQ(config.records.size(), 1u) << c.text;
        EXPECT_EQ(config.records[0].name, "fine");
        EXPECT_EQ(config.records[0].line, 21);
    }
}

TEST(UnitConfigParse, LineNumbersCountFromTheStartOfTheFile)
{
    UnitConfig config = UnitConfig::parse(join({record("a"), with(record("b"), 3, "abc"), record("c")}));
    ASSERT_EQ(config.problems.size(), 1u);
    EXPECT_EQ(config.problems[0].message(), "unitconfig.txt line 23: expected an integer (hit points), got \"abc\"");
    ASSERT_EQ(config.records.size(), 2u);
    EXPECT_EQ(config.records[0].name, "a");
    EXPECT_EQ(config.records[1].name, "c");
}

TEST(UnitConfigParse, ARangedKindNeedsItsProjectileModel)
{
    UnitConfig config = UnitConfig::parse(join({record("ranged")}));
    ASSERT_EQ(config.problems.size(), 1u);
    EXPECT_EQ(config.problems[0].message(),
              "unitconfig.txt line 14: a \"ranged\" kind needs all four models, got \"nil\"");
    EXPECT_TRUE(config.records.empty());

    UnitConfig armed = UnitConfig::parse(join({with(record("ranged"), 14, "7")}));
    EXPECT_TRUE(armed.problems.empty());
    EXPECT_EQ(armed.records.size(), 1u);
}

TEST(UnitConfigParse, FileEndsCleanlyOnlyAfterAWholeRecord)
{
    std::string whole = join({record("a")});
    struct Case {
        std::string text;
        std::size_t records;
        const char* problem;
    };
    // The record needs a name of its own because both iterators for the cut must come from the
    // same vector; two calls to record would give two unrelated ones.
    Lines b = record("b");
    Lines cut(b.begin(), b.begin() + 10);
    const Case cases[] = {
        {whole, 1, nullptr},
        {whole.substr(0, whole.size() - 1), 1, nullptr},
        {whole + "\n", 1, "unitconfig.txt line 22: the file ends inside a record (expected the kind name)"},
        {whole + join({cut}), 1, "unitconfig.txt line 31: the file ends inside a record (expected body model index)"},
        {"", 0, nullptr},
    };
    for (const Case& c : cases) {
        UnitConfig config = UnitConfig::parse(c.text);
        EXPECT_EQ(config.records.size(), c.records);
        // A null problem stands for a clean end and needs its own branch, since comparing a
        // std::string with a null character pointer is undefined.
        if (c.problem == nullptr) {
            EXPECT_TRUE(config.problems.empty()) << config.problems.front().message();
        } else {
            ASSERT_EQ(config.problems.size(), 1u);
            EXPECT_EQ(config.problems[0].message(), c.problem);
        }
    }
}

// A carriage return left on a line would make the name differ and turn "nil" into text that is not
// an exact match, so this checks both names and the model list.
TEST(UnitConfigParse, WindowsLineEndsReadLikePlainOnes)
{
    UnitConfig config = UnitConfig::parse(join({record("melee"), record("ancient")}, "\r\n"));
    ASSERT_TRUE(config.problems.empty()) << config.problems.front().message();
    ASSERT_EQ(config.records.size(), 2u);
    EXPECT_EQ(config.records[0].name, "melee");
    EXPECT_EQ(config.records[0].modelIndices, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(config.records[1].name, "ancient");
}

TEST(UnitConfigParse, WindowsLineEndsWithoutAFinalLineFeedReadLikePlainOnes)
{
    std::string text = join({record("melee"), record("ancient")}, "\r\n");
    // Removes just the line feed, so the text ends in a lone carriage return. The last line, the
    // outline shader index, must still count and read as 1.
    text.pop_back();
    UnitConfig config = UnitConfig::parse(text);
    ASSERT_TRUE(config.problems.empty()) << config.problems.front().message();
    ASSERT_EQ(config.records.size(), 2u);
    EXPECT_EQ(config.records[1].name, "ancient");
    EXPECT_EQ(config.records[1].shaderIndices[1], 1);
}

// The agreed asset tables: 15 models, 12 textures, shaders dirlight, cellShading and ShadowMapping.
class UnitConfigTables : public ::testing::Test {
protected:
    UnitConfigTables() : models(15), textures(12)
    {
        for (std::size_t i = 0; i < models.size(); ++i) {
            // Addresses of separate ints give distinct, non-null pointers, enough to tell which
            // table entry was picked. Dereferencing one as a Model would be undefined.
            models[i] = reinterpret_cast<Model*>(&modelMarkers[i]);
        }
        for (std::size_t i = 0; i < textures.size(); ++i) {
            textures[i] = &textureObjects[i];
        }
        // The order sets the shader indices: 0 is the lit program and 1 the outline program, as
        // the default record expects, while 2 is a valid index whose class suits neither role.
        shaders = {&lit, &outline, &shadow};
    }

    // Uses EXPECT because ASSERT returns without a value and cannot be used in a function that
    // returns one. If parsing fails, an empty record is returned instead of reading past the end
    // of the list.
    UnitConfig::Record parsed(const Lines& lines)
    {
        UnitConfig config = UnitConfig::parse(join({lines}));
        EXPECT_TRUE(config.problems.empty());
        return config.records.empty() ? UnitConfig::Record() : config.records[0];
    }

    // Only the pointers are compared; the models are never touched.
    int modelMarkers[15] = {};
    // Declared before the pointer vectors, so these objects exist before the tables are filled and
    // outlive them on destruction.
    Texture textureObjects[12];
    Shaderprogram lit;
    BackfaceCelShader outline;
    ShadowMappingShader shadow;
    std::vector<Model*> models;
    std::vector<Texture*> textures;
    std::vector<BaseShaderprogram*> shaders;
};

TEST_F(UnitConfigTables, TemplateTakesItsModelsTexturesAndShadersFromTheTables)
{
    Lines lines = record("ranged");
    lines[10] = "4";
    lines[11] = "5";
    lines[12] = "6";
    lines[13] = "7";
    lines = with(with(with(lines, 15, "4"), 16, "5"), 18, "11");
    DataProblem problem;
    UnitTemplate* kind = UnitConfig::makeTemplate(parsed(lines), models, textures, shaders, problem);
    ASSERT_NE(kind, nullptr) << problem.message();
    EXPECT_TRUE(problem.what.empty());
    EXPECT_EQ(kind->name, "ranged");
    EXPECT_EQ(kind->hitPoints, 24);
    EXPECT_FLOAT_EQ(kind->acceleration, 16.0f);
    EXPECT_EQ(kind->power, 4);
    EXPECT_FLOAT_EQ(kind->range, 1.8f);
    EXPECT_FLOAT_EQ(kind->cooldown, 0.8f);
    EXPECT_EQ(kind->projectileTag, 3);
    EXPECT_EQ(kind->mass, 20);
    EXPECT_FLOAT_EQ(kind->radius, 0.8f);
    ASSERT_NE(kind->parts, nullptr);
    EXPECT_EQ(*kind->parts, (std::vector<Model*>{models[4], models[5], models[6], models[7]}));
    EXPECT_EQ(kind->redTexture, textures[4]);
    EXPECT_EQ(kind->blueTexture, textures[5]);
    EXPECT_EQ(kind->redSpecular, textures[0]);
    EXPECT_EQ(kind->blueSpecular, textures[11]);
    EXPECT_EQ(kind->shader, &lit);
    EXPECT_EQ(kind->outlineShader, &outline);
    // The caller owns both the parts vector and the kind. The parts go first because their pointer
    // is read through the kind; the models inside belong to the tables and are not deleted.
    delete kind->parts;
    delete kind;
}

TEST_F(UnitConfigTables, IndicesOutsideTheirTableOrOfTheWrongClassAreReported)
{
    struct Case {
        int line;
        const char* text;
        const char* message;
    };
    // Covers both ends of the index range: 15 and 12 are the first values past their tables, and
    // -1 lies before them. These records parse without a problem, since table sizes are first
    // known in makeTemplate.
    const Case cases[] = {
        {11, "15", "unitconfig.txt line 11: model index 15 is outside the 15 models"},
        {13, "-1", "unitconfig.txt line 13: model index -1 is outside the 15 models"},
        {15, "12", "unitconfig.txt line 15: texture index 12 is outside the 12 textures"},
        {18, "-1", "unitconfig.txt line 18: texture index -1 is outside the 12 textures"},
        {19, "3", "unitconfig.txt line 19: shader index 3 is outside the 3 shaders"},
        {19, "2", "unitconfig.txt line 19: shader 2 is not a lit model program (expected a Shaderprogram)"},
        {20, "0", "unitconfig.txt line 20: shader 0 is not an outline program (expected a BackfaceCelShader)"},
        {20, "2", "unitconfig.txt line 20: shader 2 is not an outline program (expected a BackfaceCelShader)"},
    };
    for (const Case& c : cases) {
        DataProblem problem;
        UnitTemplate* kind =
            UnitConfig::makeTemplate(parsed(with(record(), c.line, c.text)), models, textures, shaders, problem);
        EXPECT_EQ(kind, nullptr) << c.text;
        EXPECT_EQ(problem.message(), c.message);
    }
}

TEST_F(UnitConfigTables, LoadPrintsEachProblemAndKeepsTheGoodKinds)
{
    TempDir dir;
    Lines badIndex = with(record("far"), 15, "40");
    dir.write("base/unitconfig.txt",
              join({record("first"), with(record("bad"), 5, "strong"), badIndex, record("last")}));
    testing::internal::CaptureStdout();
    std::vector<UnitTemplate*>* kinds =
        UnitConfig::load(dir.path() + "\\base\\unitconfig.txt", models, textures, shaders);
    // The captured text is taken before the assertions, as a failing ASSERT would leave the test
    // with standard output still redirected.
    std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_NE(kinds, nullptr);
    ASSERT_EQ(kinds->size(), 2u);
    EXPECT_EQ((*kinds)[0]->name, "first");
    EXPECT_EQ((*kinds)[1]->name, "last");
    for (UnitTemplate* kind : *kinds) {
        delete kind->parts;
        delete kind;
    }
    delete kinds;
    EXPECT_EQ(printed,
              "unitconfig.txt line 25: expected an integer (power), got \"strong\"\n"
              "unitconfig.txt line 55: texture index 40 is outside the 12 textures\n");
}

// A missing file yields an empty list, not a null pointer, so callers test for emptiness and still
// have to delete the list.
TEST_F(UnitConfigTables, AMissingFileGivesNoKindsSilently)
{
    TempDir dir;
    testing::internal::CaptureStdout();
    std::vector<UnitTemplate*>* kinds =
        UnitConfig::load(dir.path() + "\\base\\unitconfig.txt", models, textures, shaders);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(kinds, nullptr);
    EXPECT_TRUE(kinds->empty());
    delete kinds;
}

TEST_F(UnitConfigTables, ShippedFileHoldsTheFourCardKindsAndTheAncient)
{
    std::ifstream file(std::string(KELVO_SOURCE_DIR) + "/data/base/unitconfig.txt");
    // Stops here if the file cannot be opened; otherwise it would read as empty text, which parses
    // without a problem, and the failure would show up later as a wrong record count.
    ASSERT_TRUE(file.good());
    std::stringstream text;
    text << file.rdbuf();
    UnitConfig config = UnitConfig::parse(text.str());
    EXPECT_TRUE(config.problems.empty()) << config.problems.front().message();
    ASSERT_EQ(config.records.size(), 5u);
    // Order matters because the name does not identify a kind: "melee" stands at both index 0 and
    // index 3.
    const char* const names[] = {"melee", "ranged", "cleric", "melee", "ancient"};
    for (std::size_t i = 0; i < 5; ++i) {
        const UnitConfig::Record& r = config.records[i];
        EXPECT_EQ(r.name, names[i]);
        DataProblem problem;
        // Building each template also checks the shipped indices against tables of 15 models, 12
        // textures and 3 shaders, which parsing alone does not do.
        UnitTemplate* kind = UnitConfig::makeTemplate(r, models, textures, shaders, problem);
        ASSERT_NE(kind, nullptr) << problem.message();
        EXPECT_GT(kind->hitPoints, 0);
        EXPECT_GT(kind->radius, 0.0f);
        delete kind->parts;
        delete kind;
    }
    EXPECT_EQ(config.records[1].modelIndices.size(), 4u);
}

}  // namespace
