// The asset configuration file: its grammar read without GL, then the tables it builds in a real context.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <glm/glm.hpp>

#include "app/Application.h"
#include "base/DataPath.h"
#include "base/ScreenSize.h"
#include "app/World.h"
#include "assets/AssetConfig.h"
#include "render/BackfaceCelShader.h"
#include "render/GameObject.h"
#include "render/Model.h"
#include "render/QuadMesh.h"
#include "render/Shaderprogram.h"
#include "render/ShadowMappingShader.h"
#include "render/Texture.h"
#include "render/VertexBuffer.h"
#include "tests/support/GlContext.h"
#include "tests/support/TempDir.h"

namespace {

// Leaves out the line numbers so that a table compares with a plain list of paths;
// EntriesRememberTheirLines checks the numbers.
std::vector<std::string> paths(const std::vector<AssetConfig::Entry>& entries)
{
    std::vector<std::string> result;
    for (const AssetConfig::Entry& entry : entries)
        result.push_back(entry.path);
    return result;
}

// A shader entry written as "vertex|fragment|tag".
std::vector<std::string> shaderLines(const std::vector<AssetConfig::ShaderEntry>& entries)
{
    std::vector<std::string> result;
    for (const AssetConfig::ShaderEntry& entry : entries)
        result.push_back(entry.vertexPath + "|" + entry.fragmentPath + "|" + entry.tag);
    return result;
}

using Lines = std::vector<std::string>;

// Turns the problems into their full texts, file name and line included, in the order they were
// reported. Comparing whole lists also catches a message too many.
Lines messages(const std::vector<DataProblem>& problems)
{
    Lines result;
    for (const DataProblem& problem : problems)
        result.push_back(problem.message());
    return result;
}

// One configuration text and what parsing it should give: the paths of each table, shaders in the
// form of shaderLines, and the complete list of problem messages. An empty list means that nothing
// may be found there. The name becomes part of the test's name, so it has to be unique and made of
// letters, digits and underscores.
struct GrammarCase {
    const char* name;
    std::string text;
    Lines textures;
    Lines speculars;
    Lines models;
    Lines shaders;
    Lines cards;
    Lines problems;
};

// Outside a section, lines that are not headers are skipped without a message, which is why a
// misspelled header silently loses its entries. Inside one, a line is an entry unless it is
// exactly "end", so empty lines and "end " count. Shader entries take three lines, and "end"
// closes the section just where a new entry would begin: after "\v" the lines "end" and "dl"
// become the fragment path and the tag. A carriage return at the end of a line is dropped, even on
// a last line without a line feed.
const GrammarCase kGrammarCases[] = {
    {"AllFiveSections",
     "Textures:\n\\T\\a.png\n\\T\\b.png\nend\nSpeculars:\n\\T\\s.png\nend\nModels:\n\\M\\m.obj\nend\n"
     "Shader:\n\\S\\v\n\\S\\f\ndl\n\\S\\v2\n\\S\\f2\nsch\nend\nCards:\n\\T\\c.png\nend\n",
     {"\\T\\a.png", "\\T\\b.png"},
     {"\\T\\s.png"},
     {"\\M\\m.obj"},
     {"\\S\\v|\\S\\f|dl", "\\S\\v2|\\S\\f2|sch"},
     {"\\T\\c.png"},
     {}},
    {"SectionsInAnyOrder",
     "Cards:\n\\c\nend\nShader:\n\\v\n\\f\nbf\nend\nModels:\n\\m\nend\nSpeculars:\n\\s\nend\nTextures:\n\\t\nend\n",
     {"\\t"},
     {"\\s"},
     {"\\m"},
     {"\\v|\\f|bf"},
     {"\\c"},
     {}},
    {"RepeatedSectionAppends",
     "Textures:\n\\a\nend\nModels:\n\\m\nend\nTextures:\n\\b\n\\c\nend\n",
     {"\\a", "\\b", "\\c"},
     {},
     {"\\m"},
     {},
     {},
     {}},
    {"HeaderWithTrailingSpaceIsNoHeader", "Textures: \n\\a\nend\nCards:\n\\c\nend\n", {}, {}, {}, {}, {"\\c"}, {}},
    {"HeaderInAnotherCaseIsNoHeader", "textures:\n\\a\nend\nMODELS:\n\\m\nend\n", {}, {}, {}, {}, {}, {}},
    {"EndOutsideASectionIsIgnored",
     "end\nTextures:\n\\a\nend\nend\n# note\n\nSpeculars:\n\\s\nend\n",
     {"\\a"},
     {"\\s"},
     {},
     {},
     {},
     {}},
    {"EmptyLineIsAnEntry", "Textures:\n\\a\n\n\\c\nend\nModels:\n\nend\n", {"\\a", "", "\\c"}, {}, {""}, {}, {}, {}},
    {"EntryLinesAreTakenVerbatim",
     "Cards:\n \\card melee.png \nend \nend\n",
     {},
     {},
     {},
     {},
     {" \\card melee.png ", "end "},
     {}},
    {"OnlyTheFirstShaderLineCanEndTheSection",
     "Shader:\n\\v\nend\ndl\nend\nShader:\nend\n",
     {},
     {},
     {},
     {"\\v|end|dl"},
     {},
     {}},
    {"UnknownTagKeepsItsSlot",
     "Shader:\n\\v1\n\\f1\nxx\n\\v2\n\\f2\nbf\nend\n",
     {},
     {},
     {},
     {"\\v1|\\f1|xx", "\\v2|\\f2|bf"},
     {},
     {"assetconfig.txt line 4: expected a shader tag \"dl\", \"sch\" or \"bf\", got \"xx\"; shader 0 is left empty so "
      "later shaders keep their numbers"}},
    {"TagEndIsAnUnknownTag",
     "Shader:\n\\v\n\\f\nend\nend\n",
     {},
     {},
     {},
     {"\\v|\\f|end"},
     {},
     {"assetconfig.txt line 4: expected a shader tag \"dl\", \"sch\" or \"bf\", got \"end\"; shader 0 is left empty so "
      "later shaders keep their numbers"}},
    {"CrLfReadsLikeLf",
     "Textures:\r\n\\a\r\nend\r\nShader:\r\n\\v\r\n\\f\r\ndl\r\nend\r\n",
     {"\\a"},
     {},
     {},
     {"\\v|\\f|dl"},
     {},
     {}},
    {"LastLineNeedsNoLineFeed", "Cards:\n\\c\nend", {}, {}, {}, {}, {"\\c"}, {}},
    {"CrLfLastLineNeedsNoLineFeed", "Cards:\r\n\\c\r\nend\r", {}, {}, {}, {}, {"\\c"}, {}},
    {"UnterminatedSectionKeepsItsEntries",
     "Textures:\n\\t\nend\nModels:\n\\a\n\\b",
     {"\\t"},
     {},
     {"\\a", "\\b"},
     {},
     {},
     {"assetconfig.txt line 4: expected \"end\" to close the \"Models:\" section before the end of the file; its 2 "
      "entries are kept"}},
    {"UnterminatedShaderSectionKeepsItsEntries",
     "Shader:\n\\v\n\\f\ndl\n",
     {},
     {},
     {},
     {"\\v|\\f|dl"},
     {},
     {"assetconfig.txt line 1: expected \"end\" to close the \"Shader:\" section before the end of the file; its "
      "entries so far are kept"}},
    {"ShaderEntryCutShortIsDropped",
     "Shader:\n\\v\n\\f\ndl\n\\v2\n\\f2",
     {},
     {},
     {},
     {"\\v|\\f|dl"},
     {},
     {"assetconfig.txt line 5: expected a shader entry of three lines (vertex shader, fragment shader, tag), the file "
      "ends first; the entry is dropped"}},
    {"EmptyFile", "", {}, {}, {}, {}, {}, {}},
};

class AssetGrammar : public ::testing::TestWithParam<GrammarCase> {};

// Compares all five tables for each case, not just the one the case is about, so an entry that
// lands in the wrong section fails too. A shader entry cut short must give its own message alone,
// without a second one about the missing "end".
TEST_P(AssetGrammar, ReadsTheTables)
{
    const GrammarCase& c = GetParam();
    const AssetConfig config = AssetConfig::parse("assetconfig.txt", c.text);
    EXPECT_EQ(paths(config.textures), c.textures);
    EXPECT_EQ(paths(config.speculars), c.speculars);
    EXPECT_EQ(paths(config.models), c.models);
    EXPECT_EQ(shaderLines(config.shaders), c.shaders);
    EXPECT_EQ(paths(config.cards), c.cards);
    EXPECT_EQ(messages(config.problems), c.problems);
}

// Names each test after its case, so that a failure shows the grammar rule instead of an index.
INSTANTIATE_TEST_SUITE_P(Grammar, AssetGrammar, ::testing::ValuesIn(kGrammarCases),
                         [](const ::testing::TestParamInfo<GrammarCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(AssetGrammarLines, EntriesRememberTheirLines)
{
    const AssetConfig config =
        AssetConfig::parse("assetconfig.txt", "Textures:\n\\a\n\n\\c\nend\nShader:\n\\v\n\\f\nsch\nend\n");
    ASSERT_EQ(config.textures.size(), 3u);
    EXPECT_EQ(config.textures[0].line, 2);
    EXPECT_EQ(config.textures[1].line, 3);
    EXPECT_EQ(config.textures[2].line, 4);
    ASSERT_EQ(config.shaders.size(), 1u);
    EXPECT_EQ(config.shaders[0].line, 7);
}

// Far entries written as "model|path|line".
Lines farLines(const std::vector<AssetConfig::FarEntry>& entries)
{
    Lines result;
    for (const AssetConfig::FarEntry& entry : entries)
        result.push_back(std::to_string(entry.model) + "|" + entry.path + "|" + std::to_string(entry.line));
    return result;
}

const std::string kTwoModels = "Models:\n\\a.obj\n\\b.obj\nend\n";

// A far model line is a model number, one space and the path, which keeps any further spaces at
// either end. The number is the model's position in the "Models:" section, counted from 0.
TEST(AssetGrammarFarModels, PairModelsByTheirPositionWithPathsVerbatim)
{
    const AssetConfig config = AssetConfig::parse(
        "assetconfig.txt", kTwoModels + "Far models:\n1 \\b far.obj\n0  \\a far.obj \n000000001 \\c\nend\n");
    EXPECT_EQ(farLines(config.farModels), (Lines{"1|\\b far.obj|6", "0| \\a far.obj |7"}));
    EXPECT_EQ(messages(config.problems),
              Lines{"assetconfig.txt line 8: model 1 already has its far model on line 6; the line is skipped"});
    // The other sections read as they would without it.
    EXPECT_EQ(paths(config.models), (Lines{"\\a.obj", "\\b.obj"}));

    // The section may come before the models it names.
    const AssetConfig first = AssetConfig::parse("assetconfig.txt", "Far models:\n1 \\f\nend\n" + kTwoModels);
    EXPECT_EQ(farLines(first.farModels), Lines{"1|\\f|2"});
    EXPECT_TRUE(first.problems.empty());

    // Without the section nothing is paired and nothing is said.
    const AssetConfig without = AssetConfig::parse("assetconfig.txt", kTwoModels);
    EXPECT_TRUE(without.farModels.empty());
    EXPECT_TRUE(without.problems.empty());
}

TEST(AssetGrammarFarModels, BrokenLinesAreNamedAndSkipped)
{
    // The number must start the line, without sign or blank, and be followed by a space and a path
    // that is not empty. A tab does not count as the space and is shown as "?" in the message. A
    // section header is an ordinary broken line here. With two models, 2 is the first number out
    // of range. Ten digits are refused by their count, although 0000000001 would be 1, while
    // 999999999 still gets the range message.
    const struct {
        const char* line;
        const char* problem;
    } cases[] = {
        {"\\a far.obj", "expected a model number, a space and the far model's path, got \"\\a far.obj\""},
        {"one \\a", "expected a model number, a space and the far model's path, got \"one \\a\""},
        {"-1 \\a", "expected a model number, a space and the far model's path, got \"-1 \\a\""},
        {" 1 \\a", "expected a model number, a space and the far model's path, got \" 1 \\a\""},
        {"1\t\\a", "expected a model number, a space and the far model's path, got \"1?\\a\""},
        {"1", "expected a model number, a space and the far model's path, got \"1\""},
        {"1 ", "expected a model number, a space and the far model's path, got \"1 \""},
        {"", "expected a model number, a space and the far model's path, got \"\""},
        {"Models:", "expected a model number, a space and the far model's path, got \"Models:\""},
        {"2 \\a", "model number 2 is outside the 2 models"},
        {"999999999 \\a", "model number 999999999 is outside the 2 models"},
        {"0000000001 \\a", "expected a model number of at most 9 digits, got 0000000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const AssetConfig config =
            AssetConfig::parse("assetconfig.txt", kTwoModels + "Far models:\n" + c.line + "\n0 \\kept\nend\n");
        EXPECT_EQ(messages(config.problems),
                  Lines{"assetconfig.txt line 6: " + std::string(c.problem) + "; the line is skipped"});
        // The good line after it still counts.
        EXPECT_EQ(farLines(config.farModels), Lines{"0|\\kept|7"});
    }

    const AssetConfig open = AssetConfig::parse("assetconfig.txt", kTwoModels + "Far models:\n0 \\kept\n");
    EXPECT_EQ(farLines(open.farModels), Lines{"0|\\kept|6"});
    EXPECT_EQ(messages(open.problems),
              Lines{"assetconfig.txt line 5: expected \"end\" to close the \"Far models:\" "
                    "section before the end of the file; its 1 entries are kept"});
}

// A tag has to match as a whole and in lower case. Added blanks, a shorter form or a longer one
// all give Unknown, since parsing does not trim the line before the comparison.
TEST(AssetGrammarTags, SelectTheProgramClass)
{
    EXPECT_EQ(AssetConfig::kindOfTag("dl"), AssetConfig::ShaderKind::Lit);
    EXPECT_EQ(AssetConfig::kindOfTag("sch"), AssetConfig::ShaderKind::ShadowMapping);
    EXPECT_EQ(AssetConfig::kindOfTag("bf"), AssetConfig::ShaderKind::BackfaceCel);
    for (const char* other : {"", "DL", "dl ", " bf", "sc", "schx"})
        EXPECT_EQ(AssetConfig::kindOfTag(other), AssetConfig::ShaderKind::Unknown) << other;
}

// Tells whether the file can be opened for reading, so that the checks on pictures and models can
// be left out where the data tree does not hold them.
bool fileExists(const std::string& path)
{
    std::ifstream file(path);
    return file.good();
}

// Reads the first count floats back from the buffer object, which needs a current GL context. The
// values start at -1, so a read that fails leaves numbers that differ from the expected ones,
// where zeros could pass for real coordinates. The array buffer binding is 0 afterwards.
std::vector<float> bufferFloats(const VertexBuffer* buffer, int count)
{
    std::vector<float> values(static_cast<size_t>(count), -1.0f);
    glBindBuffer(GL_ARRAY_BUFFER, buffer->id);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(float)), values.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return values;
}

// Googletest builds a new fixture for each test, so the tables filled by one test do not reach the
// next. The world is given a pointer to the screen, so screen has to be declared before it.
class AssetLoading : public GlTest {
protected:
    // Loads base/assetconfig.txt from below the given folder into the fixture's world and returns
    // what was printed meanwhile. The paths inside the file are also taken from that folder, so
    // "\near.obj" means near.obj directly in it. The application is gone when this returns, while
    // the world stays for the test to look at.
    std::string load(const std::string& base)
    {
        Application application(&screen);
        application.world = &world;
        testing::internal::CaptureStdout();
        application.loadAssetConfig(base, "\\base\\assetconfig.txt");
        fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }

    ScreenSize screen{1280, 720};
    World world{&screen, World::NoLoading{}};
};

// The table sizes and the order of the shader classes are tied to the shipped data file: adding,
// removing or moving an entry there means changing the numbers here as well. Other code finds
// assets by these positions.
TEST_F(AssetLoading, ShippedConfigurationFillsEveryTable)
{
    const std::string base = sourcePath("data");
    load(base);

    ASSERT_EQ(world.textures.size(), 12u);
    ASSERT_EQ(world.speculars.size(), 2u);
    ASSERT_EQ(world.models.size(), 15u);
    ASSERT_EQ(world.shaders.size(), 3u);
    ASSERT_EQ(world.cardTextures.size(), 4u);
    // The casts show which class each tag led to. The link status checked after them shows that
    // the GL program behind it was really built.
    EXPECT_NE(dynamic_cast<Shaderprogram*>(world.shaders[0]), nullptr);
    EXPECT_NE(dynamic_cast<BackfaceCelShader*>(world.shaders[1]), nullptr);
    EXPECT_NE(dynamic_cast<ShadowMappingShader*>(world.shaders[2]), nullptr);
    for (BaseShaderprogram* program : world.shaders) {
        GLint linked = GL_FALSE;
        glGetProgramiv(program->program, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
    }

    // Pictures that the data tree holds must have loaded.
    const char* const cardFiles[] = {"card melee.png", "card ranged.png", "card cleric.png", "card brute.png"};
    // An entry keeps its place in the table even when its file is missing, so the sizes above hold
    // in any case, and a texture id is demanded just for files that are there.
    for (int i = 0; i < 4; ++i) {
        if (fileExists(base + "/Texture/" + cardFiles[i]))
            EXPECT_NE(world.cardTextures[i]->id, 0u) << cardFiles[i];
    }
    if (fileExists(base + "/Texture/shard.png"))
        EXPECT_NE(world.textures[1]->id, 0u);
    if (fileExists(base + "/Models/shard.obj"))
        EXPECT_GT(world.models[0]->vertexCount(), 0);

    ASSERT_NE(world.cardQuad, nullptr);
    ASSERT_NE(world.cardQuad->positions, nullptr);
    EXPECT_EQ(world.cardQuad->positions->count, 6);
    // Two triangles of three corners with two floats each make 12 values. Both share the diagonal
    // from (0, 0) to (250, 150), one going over (250, 0) and the other over (0, 150). The texture
    // coordinates follow the same order with 1 in place of 250 and 150, so a change to one list
    // has to be made in the other.
    EXPECT_EQ(bufferFloats(world.cardQuad->positions, 12),
              (std::vector<float>{0, 0, 250, 0, 250, 150, 0, 0, 0, 150, 250, 150}));
    EXPECT_EQ(bufferFloats(world.cardQuad->texcoords, 12), (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 1, 1}));

    ASSERT_NE(world.spinningObject, nullptr);
    const GameObject* spinner = world.spinningObject;
    ASSERT_NE(spinner->parts, nullptr);
    // The spinning object uses fixed places: model 0, shader 0, texture 1 and specular 1. These
    // are the entries that the "lacks" messages in the later tests name when they are missing.
    EXPECT_EQ(*spinner->parts, std::vector<Model*>{world.models[0]});
    EXPECT_EQ(spinner->position, glm::vec3(20.0f, 10.0f, 20.0f));
    EXPECT_EQ(spinner->shader, world.shaders[0]);
    EXPECT_EQ(spinner->diffuse, world.textures[1]);
    EXPECT_EQ(spinner->specular, world.speculars[1]);
    EXPECT_EQ(spinner->transform, glm::mat4(1.0f));
}

// The output must be empty, so a far model that fails to load is caught here by its message,
// before the counts are compared.
TEST_F(AssetLoading, ShippedFarModelsAreSmallerVersionsOfTheUnitModels)
{
    const std::string said = load(sourcePath("data"));
    EXPECT_EQ(said, "");
    ASSERT_EQ(world.models.size(), 15u);
    // The shard, the arrow and the ancient have none; every unit body and hand piece has one with fewer triangles.
    for (std::size_t i = 0; i < world.models.size(); ++i) {
        SCOPED_TRACE(i);
        const Model* model = world.models[i];
        if (i == 0 || i == 7 || i == 14) {
            EXPECT_EQ(model->farVersion, nullptr);
            continue;
        }
        ASSERT_NE(model->farVersion, nullptr);
        EXPECT_GT(model->farVersion->vertexCount(), 0);
        EXPECT_LT(model->farVersion->vertexCount(), model->vertexCount());
    }
}

// Gives three models the same near mesh and three different far lines: a file that does not exist,
// one that has no faces, and a good one. The first two must be reported and leave their model
// without a far version, without harm to the third.
TEST_F(AssetLoading, FarModelThatDoesNotLoadLeavesItsModelWithoutOne)
{
    TempDir directory;
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\nf 1/1/1 2/1/1 3/1/1\n";
    std::string mesh;
    for (int i = 0; i < 4; ++i)
        mesh += triangle;
    directory.write("near.obj", mesh);
    // Has three corners but four faces, so the vertex count expected at the end tells face corners
    // from the "v" lines of the file.
    directory.write("far.obj", triangle + "f 1/1/1 2/1/1 3/1/1\nf 1/1/1 2/1/1 3/1/1\nf 1/1/1 2/1/1 3/1/1\n");
    directory.write("nothing.obj", "# no faces\n");
    directory.write("base/assetconfig.txt",
                    "Models:\n\\near.obj\n\\near.obj\n\\near.obj\nend\nFar models:\n"
                    "0 \\gone.obj\n1 \\nothing.obj\n2 \\far.obj\nend\n");
    const std::string said = load(directory.path());

    EXPECT_EQ(said,
              "assetconfig.txt line 7: cannot load the far model \"\\gone.obj\"; model 0 is drawn as it is at every "
              "distance\n"
              "assetconfig.txt line 8: cannot load the far model \"\\nothing.obj\"; model 1 is drawn as it is at "
              "every distance\n"
              "assetconfig.txt lacks shader 0 as a \"dl\" program, texture 1, specular 1: the spinning object is left "
              "out\n");
    ASSERT_EQ(world.models.size(), 3u);
    EXPECT_EQ(world.models[0]->farVersion, nullptr);
    EXPECT_EQ(world.models[1]->farVersion, nullptr);
    ASSERT_NE(world.models[2]->farVersion, nullptr);
    // Four faces with three corners each give 12 vertices, though the file has just three "v"
    // lines: corners are not shared between faces.
    EXPECT_EQ(world.models[2]->farVersion->vertexCount(), 12);
}

TEST_F(AssetLoading, UnknownTagIsReportedAndLeavesAnEmptySlot)
{
    TempDir directory;
    directory.write("base/assetconfig.txt",
                    "Models:\n\\nothing.obj\nend\nShader:\n\\a.vs\n\\a.fs\nlit\n\\b.vs\n\\b.fs\nbf\nend\n");
    const std::string said = load(directory.path());

    // Looks for the message inside the output instead of comparing all of it, because this load
    // prints other lines too, such as the one about the spinning object.
    EXPECT_NE(
        said.find("assetconfig.txt line 7: expected a shader tag \"dl\", \"sch\" or \"bf\", got \"lit\"; shader 0 "
                  "is left empty so later shaders keep their numbers\n"),
        std::string::npos)
        << said;
    ASSERT_EQ(world.shaders.size(), 2u);
    EXPECT_EQ(world.shaders[0], nullptr);
    // The files of this shader do not exist either, but its tag is known, so an object of the
    // right class still fills the slot.
    EXPECT_NE(dynamic_cast<BackfaceCelShader*>(world.shaders[1]), nullptr);
    // A model that failed to load still takes its place.
    ASSERT_EQ(world.models.size(), 1u);
    ASSERT_NE(world.models[0], nullptr);
    EXPECT_EQ(world.models[0]->vertexCount(), 0);
    EXPECT_EQ(world.spinningObject, nullptr);
}

// Loads from a folder without a configuration file. The tables stay empty, and the one message
// lists all four things the spinning object needs.
TEST_F(AssetLoading, MissingFileLeavesEmptyTablesAndNoSpinningObject)
{
    TempDir directory;
    const std::string said = load(directory.path());

    EXPECT_EQ(said,
              "assetconfig.txt lacks model 0, shader 0 as a \"dl\" program, texture 1, specular 1: the spinning "
              "object is left out\n");
    EXPECT_TRUE(world.textures.empty());
    EXPECT_TRUE(world.speculars.empty());
    EXPECT_TRUE(world.models.empty());
    EXPECT_TRUE(world.shaders.empty());
    EXPECT_TRUE(world.cardTextures.empty());
    // The card quad does not come from the configuration, so it is there even when nothing could
    // be read.
    ASSERT_NE(world.cardQuad, nullptr);
    EXPECT_EQ(world.cardQuad->positions->count, 6);
    EXPECT_EQ(world.spinningObject, nullptr);
    // The frame goes on without it.
    world.advance(0.5f);
    EXPECT_TRUE(world.sceneObjects().empty());
}

// Fills the tables directly, without a file. Two textures and two speculars are given because the
// spinning object takes number 1 of each. That leaves the class of shader 0 as the one thing
// wrong, and the message must name nothing else.
TEST_F(AssetLoading, FirstShaderOfAnotherClassLeavesOutTheSpinningObject)
{
    Texture first;
    Texture second;
    Model* body = new Model(new VertexBuffer(GL_ARRAY_BUFFER, {glm::vec3(0.0f)}, GL_STATIC_DRAW),
                            new VertexBuffer(std::vector<glm::vec2>{glm::vec2(0.0f)}, GL_STATIC_DRAW),
                            new VertexBuffer(GL_ARRAY_BUFFER, {glm::vec3(0.0f)}, GL_STATIC_DRAW));
    BackfaceCelShader outline;
    testing::internal::CaptureStdout();
    world.setAssetTables({&first, &second}, {&first, &second}, {body}, {&outline}, {});
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "assetconfig.txt lacks shader 0 as a \"dl\" program: the spinning object is left out\n");
    EXPECT_EQ(world.spinningObject, nullptr);
    // Leaving out the spinning object does not undo the tables: the model stays in its place.
    EXPECT_EQ(world.models, std::vector<Model*>{body});
}

}  // namespace
