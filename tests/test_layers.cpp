// The source folders depend one way: every quoted #include of the tree keeps to docs/layers.txt, no include cycle
// joins files of two folders, and docs/architecture.md shows the table as it is. Planted includes show that the
// checker names each kind of break with its file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/layers/LayerRules.h"
#include "tests/support/JoinedLines.h"

namespace {

// Reads the whole file at a path relative to the source root. Binary mode keeps the bytes as
// stored, which matters for the newline count and the exact text search made on the result. A file
// that cannot be opened gives an empty string rather than an error.
std::string sourceFile(const std::string& path)
{
    std::ifstream file(std::string(KELVO_SOURCE_DIR) + "/" + path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class LayersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table has to be parsed first, because the tree is read through the rules it gives.
        // Both are built afresh before each test.
        rules = LayerRules::parse(sourceFile("docs/layers.txt"));
        tree = rules.readTree(KELVO_SOURCE_DIR);
    }

    // The tree with one more line at the end of the file at path (a new file when the tree has none).
    std::vector<LayerRules::Source> planted(const std::string& path, const std::string& line) const
    {
        // Works on a copy, so tree stays as read and one planted line never shows up in the next
        // case.
        std::vector<LayerRules::Source> sources = tree;
        for (LayerRules::Source& source : sources) {
            if (source.path == path) {
                // The line is added without a newline before it, so the file's text must already
                // end in one; otherwise the include would join the last line and the line number
                // would be one lower.
                source.text += line + "\n";
                return sources;
            }
        }
        sources.push_back(LayerRules::Source{path, line + "\n"});
        return sources;
    }

    LayerRules rules;
    std::vector<LayerRules::Source> tree;
};

TEST_F(LayersTest, EveryIncludeOfTheTreeKeepsToTheTable)
{
    EXPECT_TRUE(rules.problems.empty()) << joined(rules.problems);
    // The folders the game is built from are all there.
    EXPECT_GT(tree.size(), 200u);
    // Comparing the joined text with an empty string, instead of testing for emptiness, prints the
    // offending includes when the test fails.
    EXPECT_EQ(joined(rules.check(tree)), "");
    EXPECT_EQ(joined(LayerRules::cycles(tree)), "");
}

TEST_F(LayersTest, EachKindOfBreakIsNamedWithItsFileAndLine)
{
    const std::string unitText = sourceFile("game/unit.cpp");
    const std::size_t unitLines = static_cast<std::size_t>(std::count(unitText.begin(), unitText.end(), '\n'));
    const std::string plantedLine = std::to_string(unitLines + 1);
    struct Case {
        const char* what;
        const char* path;
        const char* line;
        // Searched for as a part of the message, so a case may give only the piece that matters to
        // it. It is a std::string because some texts contain the line number worked out above.
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"the rules reaching up into the World", "game/unit.cpp", "#include \"app/World.h\"",
         "game/unit.cpp line " + plantedLine +
             ": game includes app/World.h, which lies above it, and no edge of layers.txt allows it"},
        {"a spaced include the same", "game/unit.cpp", "  #  include \"sim/MatchRunner.h\" // runner",
         "game/unit.cpp line " + plantedLine + ": game includes sim/MatchRunner.h, which lies above it"},
        {"an edge allows one header only", "game/unit.cpp", "#include \"render/Texture.h\"",
         "game/unit.cpp line " + plantedLine + ": game includes render/Texture.h, which lies above it"},
        {"two folders of one layer", "ui/Text.cpp", "#include \"assets/AssetConfig.h\"",
         "ui includes assets/AssetConfig.h, but ui and assets share a layer and may not include one another"},
        {"a folder the table does not list", "lobby/Session.cpp", "#include \"app/World.h\"",
         "lobby/Session.cpp: the folder lobby is on no layer line of layers.txt"},
        {"an include of an unlisted folder", "app/World.cpp", "#include \"lobby/Session.h\"",
         "includes lobby/Session.h, whose folder is on no layer line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> found = rules.check(planted(c.path, c.line));
        // Exactly one finding is expected because the unplanted tree has none; a real break in the
        // tree would therefore fail these cases too. The assertion also guards found[0] below.
        ASSERT_EQ(found.size(), 1u) << joined(found);
        EXPECT_NE(found[0].find(c.expected), std::string::npos) << found[0];
    }
    // Includes downwards, of the own folder, of a header beside the file and through an edge stay allowed.
    for (const char* line : {"#include \"base/DataPath.h\"", "#include \"sim/MatchRunner.h\"", "#include \"Local.h\"",
                             "#include <vector>"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(joined(rules.check(planted("sim/main.cpp", line))), "");
    }
    // The counterpart of the render/Texture.h case above: the same file may include this header.
    EXPECT_EQ(joined(rules.check(planted("game/unit.cpp", "#include \"terrain/HeightGrid.h\""))), "");
}

TEST_F(LayersTest, AnIncludeCycleAcrossFoldersIsNamedAndOneInsideAFolderIsNot)
{
    // This relies on render/Frustum.h leading back to render/Plane.h in the tree; without that the
    // planted line closes no loop and the empty result shows nothing.
    const std::vector<std::string> inside = LayerRules::cycles(planted("render/Plane.h", "#include \"render/Frustum.h\""));
    EXPECT_EQ(joined(inside), "");

    // Two headers of two folders that include each other.
    std::vector<LayerRules::Source> looped = tree;
    looped.push_back(LayerRules::Source{"render/Loop.h", "#include \"app/Loop.h\"\n"});
    looped.push_back(LayerRules::Source{"app/Loop.h", "#include \"render/Loop.h\"\n"});
    const std::vector<std::string> found = LayerRules::cycles(looped);
    ASSERT_EQ(found.size(), 1u) << joined(found);
    // app/Loop.h is named first although render/Loop.h was added first, so the expected order is
    // not that of insertion.
    EXPECT_EQ(found[0], "an include cycle across folders: app/Loop.h render/Loop.h");
}

TEST_F(LayersTest, TableLinesThatCannotBeReadAreNamed)
{
    struct Case {
        const char* what;
        const char* text;
        const char* expected;
    };
    // Each text holds a single mistake, since one problem is expected per case. Layer lines run
    // from the bottom up: with base listed before game, game may include base without an edge, so
    // an edge for it is reported.
    const Case cases[] = {
        {"no reason", "layer base\n", "layers.txt line 1: expected \"| \" and what the line is for"},
        {"an unknown word", "layer base | b\nfloor game | g\n", "layers.txt line 2: expected \"layer FOLDER... | what\""},
        {"a folder twice", "layer base | b\nlayer game base | g\n", "line 2: the folder base is on two layer lines"},
        {"an edge down", "layer base | b\nlayer game | g\nedge game base/DataPath.h | x\n",
         "the edge from game to base/DataPath.h goes down"},
        {"an edge of an unlisted folder", "layer base | b\nedge net base/DataPath.h | x\n",
         "names a folder no layer line lists"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LayerRules broken = LayerRules::parse(c.text);
        ASSERT_EQ(broken.problems.size(), 1u) << joined(broken.problems);
        EXPECT_NE(broken.problems[0].find(c.expected), std::string::npos) << broken.problems[0];
    }
}

TEST_F(LayersTest, TheArchitectureNotesShowTheTableAsItIs)
{
    const std::string notes = sourceFile("docs/architecture.md");
    // The generated table must appear character for character, so even a changed space fails.
    // Missing notes read as empty text and fail as well.
    EXPECT_NE(notes.find(rules.markdown()), std::string::npos)
        << "docs/architecture.md lacks the table of docs/layers.txt; write it anew with build/layer_check --markdown .";
}

}  // namespace
