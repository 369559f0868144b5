/*
 * Draws interface elements into an offscreen target and reads the pixels back to check where they
 * land and in what colour, then does the same for elements built from layout text. The helpers
 * reduce a frame to a bounding box or a count of lit pixels, which the tests compare with
 * hand-computed edges. InterfaceDraw supplies the window size and a picture program shared between
 * tests; LayoutLoading adds a working directory that must be filled and entered before a layout is
 * loaded. One test at the side builds an element with no GL context at all.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "app/Application.h"
#include "base/DataPath.h"
#include "base/ScreenSize.h"
#include "render/QuadMesh.h"
#include "render/Shaderprogram.h"
#include "render/SolidTexture.h"
#include "render/Texture.h"
#include "render/VertexBuffer.h"
#include "tests/support/GlContext.h"
#include "tests/support/PictureBytes.h"
#include "tests/support/SceneFixtures.h"
#include "tests/support/TempDir.h"
#include "ui/BaseInterface.h"

namespace {

// The window and the render target share this size, so one unit of an element's position is one
// pixel and the expected edges can be worked out by hand.
const int kTargetWidth = 320;
const int kTargetHeight = 240;

std::string readFile(const std::string& path)
{
    // Binary mode keeps CR LF line ends as they are. A file that cannot be opened gives an empty
    // string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// An uncompressed 24-bit BMP of one colour.
std::string solidBmp(int width, int height, unsigned char r, unsigned char g, unsigned char b)
{
    // A 24-bit BMP stores blue first, so red (255, 0, 0) goes in as 0, 0, 255. One row is built
    // and then repeated for the full height.
    std::vector<std::uint8_t> row;
    for (int col = 0; col < width; ++col)
        row.insert(row.end(), {b, g, r});
    return picture_bytes::plainBmp(width, 24, std::vector<std::vector<std::uint8_t>>(static_cast<size_t>(height), row));
}

struct Rect {
    int left;
    int bottom;
    int right;  // exclusive
    int top;  // exclusive
};

// The pixels that differ from the clear colour, as their bounding box; right and top exclusive.
Rect litBox(const std::vector<unsigned char>& rgba, int width, int height)
{
    // The box starts inside out, so the first lit pixel sets all four edges. If nothing is lit it
    // comes back as {width, height, 0, 0}, with left greater than right.
    Rect box{width, height, 0, 0};
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            // Four bytes a pixel and no padding between rows: at width 320, row 1 column 2 starts
            // at byte (320 + 2) * 4 = 1288.
            const unsigned char* p = &rgba[(static_cast<size_t>(row) * width + col) * 4];
            // Alpha is ignored, so opaque black counts as background. The box therefore has
            // meaning only for frames cleared to black.
            if (p[0] == 0 && p[1] == 0 && p[2] == 0)
                continue;
            box.left = std::min(box.left, col);
            box.bottom = std::min(box.bottom, row);
            box.right = std::max(box.right, col + 1);
            box.top = std::max(box.top, row + 1);
        }
    return box;
}

// A count finds holes that a bounding box would miss: a quad lacking one of its two triangles
// still has the full box but about half the pixels.
int litCount(const std::vector<unsigned char>& rgba)
{
    int count = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        if (rgba[i] != 0 || rgba[i + 1] != 0 || rgba[i + 2] != 0)
            ++count;
    return count;
}

// The program is static: the first test to get through SetUp builds it and later ones,
// LayoutLoading's included, reuse it.
class InterfaceDraw : public InterfaceTargetTest {
protected:
    InterfaceDraw() : InterfaceTargetTest(kTargetWidth, kTargetHeight) {}
    void SetUp() override
    {
        // A skip or fatal failure in the base SetUp merely returns from that function, so it has
        // to be asked about here before any GL work is done.
        InterfaceTargetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (program == nullptr)
            program = scene_fixtures::pictureProgram();
    }

    ScreenSize screen{kTargetWidth, kTargetHeight};
    static Shaderprogram* program;
};

Shaderprogram* InterfaceDraw::program = nullptr;

TEST_F(InterfaceDraw, WindowSizedElementAtOriginCoversTheWholeWindow)
{
    BaseInterface element(QuadMesh::rectangle(targetWidth, targetHeight), 0.0f, 0.0f, program,
                          solidTexture(255, 0, 0, 255), glm::mat4(1.0f), &screen);
    // GL answers -1 for a uniform the program does not have, so this shows that the sampler was
    // found by name.
    EXPECT_NE(element.texSamplerLocation, -1);
    element.draw();
    std::vector<unsigned char> rgba = target->readAll();
    EXPECT_EQ(litCount(rgba), targetWidth * targetHeight);
    EXPECT_EQ(target->pixel(0, 0), (std::vector<unsigned char>{255, 0, 0, 255}));
    EXPECT_EQ(target->pixel(targetWidth - 1, targetHeight - 1), (std::vector<unsigned char>{255, 0, 0, 255}));
}

// The card spans x from -90 to 160, so 90 of its columns fall outside. Had it been pushed back
// into the window, the right edge would be 250 instead of 160.
TEST_F(InterfaceDraw, CardLeftOfTheWindowIsClippedNotMoved)
{
    BaseInterface card(QuadMesh::rectangle(250.0f, 150.0f), -90.0f, 0.0f, program, solidTexture(0, 255, 0, 255),
                       glm::mat4(1.0f), &screen);
    card.draw();
    Rect box = litBox(target->readAll(), targetWidth, targetHeight);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 160);
    EXPECT_EQ(box.bottom, 0);
    EXPECT_EQ(box.top, 150);
}

TEST_F(InterfaceDraw, SetPositionMovesOnlyTheOrigin)
{
    BaseInterface card(QuadMesh::rectangle(250.0f, 150.0f), -90.0f, 0.0f, program, solidTexture(0, 0, 255, 255),
                       glm::mat4(1.0f), &screen);
    // The new position replaces the old one: the edges become 30 + 250 = 280 and 40 + 150 = 190,
    // with nothing left of the -90 from construction.
    card.setPosition(30.0f, 40.0f);
    EXPECT_EQ(card.x, 30.0f);
    EXPECT_EQ(card.y, 40.0f);
    card.draw();
    Rect box = litBox(target->readAll(), targetWidth, targetHeight);
    EXPECT_EQ(box.left, 30);
    EXPECT_EQ(box.bottom, 40);
    EXPECT_EQ(box.right, 280);
    EXPECT_EQ(box.top, 190);
    EXPECT_EQ(target->pixel(100, 100), (std::vector<unsigned char>{0, 0, 255, 255}));
}

TEST_F(InterfaceDraw, ScaledElementGrowsFromItsOrigin)
{
    // The scale must act on the mesh and not on the position. 200 by 100 shrinks to 100 by 50,
    // giving edges 10 + 100 = 110 and 20 + 50 = 70; scaling the position as well would put the
    // left edge at 5.
    const glm::mat4 half = glm::scale(glm::mat4(1.0f), glm::vec3(0.5f, 0.5f, 0.5f));
    BaseInterface picture(QuadMesh::rectangle(200.0f, 100.0f), 0.0f, 0.0f, program, solidTexture(255, 255, 255, 255),
                          half, &screen);
    picture.setPosition(10.0f, 20.0f);
    picture.draw();
    Rect box = litBox(target->readAll(), targetWidth, targetHeight);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.bottom, 20);
    EXPECT_EQ(box.right, 110);
    EXPECT_EQ(box.top, 70);
}

TEST_F(InterfaceDraw, PictureAlphaLetsTheSceneShowThrough)
{
    // A green background makes the blend visible: red with alpha 0 must add nothing, while an
    // opaque draw would leave red at the sampled pixel.
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    BaseInterface clear(QuadMesh::rectangle(100.0f, 100.0f), 0.0f, 0.0f, program, solidTexture(255, 0, 0, 0),
                        glm::mat4(1.0f), &screen);
    clear.draw();
    EXPECT_EQ(target->pixel(50, 50), (std::vector<unsigned char>{0, 255, 0, 255}));
}

TEST_F(InterfaceDraw, FailedPictureDrawsBlack)
{
    // The background is white because a black quad could not be told from the usual black one.
    // Texture id 0 has no image, and GL samples such a texture as opaque black.
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    Texture* missing = new Texture();
    missing->load(sourcePath("data/Texture/no such picture.png"));
    ASSERT_EQ(missing->id, 0u);
    BaseInterface element(QuadMesh::rectangle(100.0f, 100.0f), 0.0f, 0.0f, program, missing, glm::mat4(1.0f), &screen);
    element.draw();
    EXPECT_EQ(target->pixel(50, 50), (std::vector<unsigned char>{0, 0, 0, 255}));
    // This pixel lies outside the 100 by 100 quad and shows that the background was not darkened
    // as well.
    EXPECT_EQ(target->pixel(150, 150), (std::vector<unsigned char>{255, 255, 255, 255}));
}

TEST(InterfaceWithoutGl, CardElementNeedsNoContext)
{
    ScreenSize screen(1280, 720);
    // Mesh, program and texture are all null, so construction and the closing draw() have to get
    // by without using them.
    BaseInterface card(nullptr, 10.0f, 20.0f, nullptr, nullptr, glm::mat4(1.0f), &screen);
    EXPECT_EQ(card.texSamplerLocation, -1);
    // Pixel (1280, 720) lands on the top right corner of normalised device space.
    glm::vec4 corner = card.projection * glm::vec4(1280.0f, 720.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(corner.x, 1.0f);
    EXPECT_FLOAT_EQ(corner.y, 1.0f);
    // A two-dimensional glm::ortho, given no near and far planes, puts -1 in this entry.
    EXPECT_FLOAT_EQ(card.projection[2][2], -1.0f);
    card.setPosition(-90.0f, 5.0f);
    // glm stores matrices by column, and column 3 holds the translation. The earlier (10, 20) must
    // be gone, not added to.
    EXPECT_EQ(card.model[3], glm::vec4(-90.0f, 5.0f, 0.0f, 1.0f));
    card.draw();
}

// Layout files read from a working directory of their own, holding copies of the picture shaders.
class LayoutLoading : public InterfaceDraw {
protected:
    void SetUp() override
    {
        InterfaceDraw::SetUp();
        if (IsSkipped())
            return;
        // All files are in place before dir.enter(), because load() builds the layout's path from
        // the working directory.
        dir.write("Shader/interface.fragmentshader", readFile(sourcePath("data/Shader/interface.fragmentshader")));
        dir.write("Shader/interface.vertexshader", readFile(sourcePath("data/Shader/interface.vertexshader")));
        // The pictures are smaller than the blocks that show them, so a quad of the right size
        // must have taken it from the layout and not from the picture.
        dir.write("Texture/red.bmp", solidBmp(4, 4, 255, 0, 0));
        dir.write("Texture/green.bmp", solidBmp(4, 4, 0, 255, 0));
        dir.enter();
    }

    // Writes the layout, loads it and hands back the elements; whatever the loader printed on the
    // way goes into output.
    std::vector<BaseInterface*> load(const std::string& layout, std::string& output)
    {
        dir.write("base/Interface/firsttry.txt", layout);
        testing::internal::CaptureStdout();
        // The path is passed with backslashes although the file was written with forward ones, so
        // loading relies on the separators being converted.
        std::vector<BaseInterface*> elements =
            app.loadInterfaceLayout(workingDirectory() + "\\base\\Interface\\firsttry.txt");
        // Text still held in the stdio buffer has to reach the capture before it is read.
        fflush(stdout);
        output = testing::internal::GetCapturedStdout();
        return elements;
    }

    // A program object exists even when linking failed, so a non-null pointer is not proof enough
    // and GL is asked for the link status.
    static bool linked(Shaderprogram* program)
    {
        GLint status = GL_FALSE;
        glGetProgramiv(program->programId(), GL_LINK_STATUS, &status);
        return status == GL_TRUE;
    }

    TempDir dir;
    // screen belongs to the base class and is therefore already constructed when its address is
    // taken here.
    Application app{&screen};
    const std::string shaders = "\\Shader\\interface.fragmentshader\n\\Shader\\interface.vertexshader\n";
};

TEST_F(LayoutLoading, ShaderLinesAloneBuildTheProgramAndNoElement)
{
    std::string output;
    std::vector<BaseInterface*> elements = load(shaders, output);
    EXPECT_TRUE(elements.empty());
    ASSERT_NE(app.interfaceShader, nullptr);
    EXPECT_TRUE(linked(app.interfaceShader));
    EXPECT_NE(app.interfaceShader->locations[Shaderprogram::MvpMatrix], -1);
    EXPECT_EQ(output, "");
}

TEST_F(LayoutLoading, BlocksBecomeElementsInFileOrder)
{
    std::string output;
    // The first block uses CR LF and the second plain LF, with two spaces between its numbers and
    // neither a closing line nor a final line feed.
    std::vector<BaseInterface*> elements = load(
        shaders + "# banner\r\n100 40\r\ntop\r\n\\Texture\\red.bmp\r\n\r\n# bar\n200  10\nbottom\n\\Texture\\green.bmp",
        output);
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(output, "");
    // Centred in 320 by 240: (320 - 100) / 2 = 110 and, at the top, 240 - 40 = 200. The second
    // block gives (320 - 200) / 2 = 60 and sits at 0.
    EXPECT_EQ(elements[0]->x, 110.0f);
    EXPECT_EQ(elements[0]->y, 200.0f);
    EXPECT_EQ(elements[1]->x, 60.0f);
    EXPECT_EQ(elements[1]->y, 0.0f);
    EXPECT_NE(elements[0]->mesh, elements[1]->mesh);
    EXPECT_EQ(elements[0]->mesh->positions->count, 6);
    EXPECT_EQ(elements[0]->shader, app.interfaceShader);
    EXPECT_EQ(elements[0]->baseTransform, glm::mat4(1.0f));
    EXPECT_NE(elements[0]->texture->id, 0u);

    // Each quad holds its picture's size in pixels.
    std::vector<glm::vec2> corners(6);
    glBindBuffer(GL_ARRAY_BUFFER, elements[1]->mesh->positions->id);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, 6 * sizeof(glm::vec2), corners.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(corners[2], glm::vec2(200.0f, 10.0f));

    for (BaseInterface* element : elements)
        element->draw();
    // First and last pixel of each quad: red covers 110 to 209 by 200 to 239, green 60 to 259 by 0
    // to 9.
    EXPECT_EQ(target->pixel(110, 200), (std::vector<unsigned char>{255, 0, 0, 255}));
    EXPECT_EQ(target->pixel(209, 239), (std::vector<unsigned char>{255, 0, 0, 255}));
    EXPECT_EQ(target->pixel(60, 0), (std::vector<unsigned char>{0, 255, 0, 255}));
    EXPECT_EQ(target->pixel(259, 9), (std::vector<unsigned char>{0, 255, 0, 255}));
    Rect box = litBox(target->readAll(), targetWidth, targetHeight);
    EXPECT_EQ(box.left, 60);
    EXPECT_EQ(box.right, 260);
}

TEST_F(LayoutLoading, BadNumberIsReportedAndOnlyItsBlockSkipped)
{
    std::string output;
    std::vector<BaseInterface*> elements =
        load(shaders + "one\nabc\ntop\n\\Texture\\red.bmp\n\ntwo\n10 10\n5 6\n\\Texture\\green.bmp\n\n", output);
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0]->x, 5.0f);
    EXPECT_EQ(elements[0]->y, 6.0f);
    EXPECT_EQ(output, "firsttry.txt line 4: expected \"whole\" or two integers, got \"abc\"\n");
}

TEST_F(LayoutLoading, MissingPictureStillMakesItsElement)
{
    std::string output;
    // The single numbers stand for 10 by 10 at (0, 0). The element is kept with texture id 0,
    // which FailedPictureDrawsBlack shows drawing as black.
    std::vector<BaseInterface*> elements = load(shaders + "t\n10\n0\n\\Texture\\nothing.png\n", output);
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0]->texture->id, 0u);
}

TEST_F(LayoutLoading, MissingFileStillGivesAPictureProgram)
{
    testing::internal::CaptureStdout();
    std::vector<BaseInterface*> elements = app.loadInterfaceLayout(workingDirectory() + "\\base\\Interface\\nope.txt");
    fflush(stdout);
    std::string output = testing::internal::GetCapturedStdout();
    // The message ends without a line feed, and the comparison is exact.
    EXPECT_EQ(output, "Couldn't load Interface file");
    EXPECT_TRUE(elements.empty());
    ASSERT_NE(app.interfaceShader, nullptr);
    EXPECT_TRUE(linked(app.interfaceShader));

    // A card drawn with it still shows its picture.
    BaseInterface card(QuadMesh::rectangle(250.0f, 150.0f), 0.0f, 0.0f, app.interfaceShader,
                       solidTexture(255, 0, 0, 255), glm::mat4(1.0f), &screen);
    card.draw();
    EXPECT_EQ(target->pixel(100, 100), (std::vector<unsigned char>{255, 0, 0, 255}));
}

TEST_F(LayoutLoading, ShippedLayoutReadsCleanly)
{
    std::string output;
    // The window size has to be swapped before load(), since placement is computed from it: a band
    // 512 wide is centred at (1280 - 512) / 2 = 384, and one 1024 wide at 128.
    ScreenSize full(1280, 720);
    app.screen = &full;
    std::vector<BaseInterface*> elements = load(readFile(sourcePath("data/base/Interface/firsttry.txt")), output);
    EXPECT_EQ(output, "");
    ASSERT_EQ(elements.size(), 2u);
    // The title band at the top, the frame bar at the bottom, both centred.
    EXPECT_EQ(elements[0]->x, 384.0f);
    EXPECT_EQ(elements[0]->y, 640.0f);
    EXPECT_EQ(elements[1]->x, 128.0f);
    EXPECT_EQ(elements[1]->y, 0.0f);
}

}  // namespace
