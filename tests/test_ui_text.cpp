/*
 * Renders strings with the real font into an offscreen target and measures the lit pixels to check
 * glyph loading, pen movement, the overlay's fixed lines and the computer cues. TextDraw and the
 * fixtures derived from it share one Text, loaded by the first test that needs it, so strings and
 * glyph entries changed in one test are still there in the next. Expected positions follow from a
 * baseline, a pen position and a scale; several tests instead draw the same thing in two ways and
 * require identical frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <unistd.h>

#include "base/ScreenSize.h"
#include "render/ProgramBuilder.h"
#include "render/Shaderprogram.h"
#include "tests/support/GlContext.h"
#include "tests/support/TempDir.h"
#include "ui/ComputerCue.h"
#include "ui/Text.h"

namespace {

// The overlay's program, built once as the world builds it.
Shaderprogram* textProgram()
{
    // Built on the first call, which needs a current GL context; later calls return the same
    // pointer.
    static Shaderprogram* program = makeProgram<Shaderprogram>({{sourcePath("data/Shader/text.fs"), GL_FRAGMENT_SHADER},
                                                                {sourcePath("data/Shader/text.vs"), GL_VERTEX_SHADER}});
    return program;
}

// The font is found relative to the working directory, as in the game run from data/.
Text* makeText(ScreenSize* screen, const std::string& directory)
{
    // Null means that the working directory could not be read or changed. A missing font is a
    // different case and still yields a Text, as the test without a font shows.
    char previous[4096] = {};
    if (getcwd(previous, sizeof(previous)) == nullptr)
        return nullptr;
    if (chdir(directory.c_str()) != 0)
        return nullptr;
    // The constructor looks for the font, so it has to run between the two directory changes.
    // Going back afterwards keeps later relative paths valid.
    Text* text = new Text(textProgram(), screen);
    (void)chdir(previous);
    return text;
}

// When count is 0 nothing was lit and the four edges mean nothing, so tests check the count before
// trusting them.
struct Box {
    int left;
    int bottom;
    int right;  // exclusive
    int top;  // exclusive
    int count;
};

// Any trace of colour counts, so the faint antialiased rim of a glyph is part of its box.
bool lit(const unsigned char* p)
{
    return p[0] > 0 || p[1] > 0 || p[2] > 0;
}

// Lit pixels inside [left, right) x [bottom, top), with their bounding box.
Box litIn(const std::vector<unsigned char>& rgba, int width, int left, int bottom, int right, int top)
{
    // The edges start inside out within the searched region, so the first lit pixel sets them all.
    // They are coordinates of the whole image, not of the region.
    Box box{right, top, left, bottom, 0};
    for (int row = bottom; row < top; ++row)
        for (int col = left; col < right; ++col) {
            // The region is not clipped against the image, so callers must pass bounds that lie
            // inside it.
            if (!lit(&rgba[(static_cast<size_t>(row) * width + col) * 4]))
                continue;
            ++box.count;
            box.left = std::min(box.left, col);
            box.bottom = std::min(box.bottom, row);
            box.right = std::max(box.right, col + 1);
            box.top = std::max(box.top, row + 1);
        }
    return box;
}

class TextDraw : public InterfaceTargetTest {
protected:
    // screen can be read here because it is static; an ordinary member would not yet be
    // constructed when the base class receives its arguments.
    TextDraw() : InterfaceTargetTest(screen.width(), screen.height()) {}
    void SetUp() override
    {
        InterfaceTargetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Loading waits until the base SetUp has provided a context, because glyph textures are
        // created along the way.
        if (shared == nullptr)
            shared = makeText(&screen, sourcePath("data"));
        ASSERT_NE(shared, nullptr);
    }

    std::vector<unsigned char> pixels() const { return target->readAll(); }

    static ScreenSize screen;
    static Text* shared;
};

ScreenSize TextDraw::screen(1280, 720);
Text* TextDraw::shared = nullptr;

TEST_F(TextDraw, GlyphsAreSingleChannelTexturesOfTheirBitmapSize)
{
    // One entry for each code from 0 to 127.
    ASSERT_EQ(shared->characters.size(), 128u);
    // Glyph bitmaps have one byte a pixel and rows of any width. With GL's default alignment of 4,
    // a row 5 bytes wide would be read as 8 and the glyph would come out sheared.
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 1);

    const Character& x = shared->characters.at('X');
    glBindTexture(GL_TEXTURE_2D, x.textureId);
    GLint format = 0;
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(format, GL_RED);
    EXPECT_EQ(width, x.size.x);
    EXPECT_EQ(height, x.size.y);
    // A capital letter of a 48 pixel font stands about 35 pixels tall on the baseline.
    EXPECT_GT(x.size.y, 30);
    EXPECT_LT(x.size.y, 45);
    // bearing.y is the height of the glyph's top above the baseline. When it equals the bitmap
    // height, the glyph stands exactly on the line.
    EXPECT_EQ(x.bearing.y, x.size.y);

    const Character& space = shared->characters.at(' ');
    // A space has no bitmap, so the pen's movement must come from the advance and not from the
    // size.
    EXPECT_EQ(space.size, glm::ivec2(0, 0));
    EXPECT_GT(space.advance, 0u);
    // A descender reaches below the baseline.
    const Character& g = shared->characters.at('g');
    EXPECT_LT(g.bearing.y, g.size.y);
}

TEST_F(TextDraw, StringDrawsWhiteOnItsBaseline)
{
    shared->renderText("Hello", 100.0f, 300.0f, 1.0f, glm::vec3(1.0f, 1.0f, 1.0f));
    std::vector<unsigned char> rgba = pixels();
    Box all = litIn(rgba, 1280, 0, 0, 1280, 720);
    // Enough ink has to be there before the box is worth checking, because an empty result has
    // meaningless edges.
    ASSERT_GT(all.count, 200);
    // The pen starts at x 100, and the few pixels allowed beyond it are the blank margin left of
    // the "H".
    EXPECT_GE(all.left, 100);
    EXPECT_LT(all.left, 110);
    // No descender in "Hello": the ink sits on the baseline and reaches cap height.
    EXPECT_GE(all.bottom, 299);
    EXPECT_LE(all.bottom, 301);
    EXPECT_GT(all.top, 330);
    EXPECT_LT(all.top, 350);
    // Solid strokes are pure white.
    int white = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        if (rgba[i] == 255 && rgba[i + 1] == 255 && rgba[i + 2] == 255)
            ++white;
    EXPECT_GT(white, 100);
}

TEST_F(TextDraw, DescenderReachesBelowTheBaseline)
{
    shared->renderText("g", 100.0f, 300.0f, 1.0f, glm::vec3(1.0f, 1.0f, 1.0f));
    Box all = litIn(pixels(), 1280, 0, 0, 1280, 720);
    // Ink must reach more than five pixels below the baseline at 300, well past the one pixel of
    // rounding the previous test allows.
    EXPECT_LT(all.bottom, 295);
}

TEST_F(TextDraw, EmptyStringDrawsNothingButSetsTheProgramAndColour)
{
    // With no program bound beforehand, the one found current afterwards can only have been set by
    // renderText().
    glUseProgram(0);
    shared->renderText("", 100.0f, 300.0f, 1.0f, glm::vec3(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(litIn(pixels(), 1280, 0, 0, 1280, 720).count, 0);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), shared->shader->programId());
    GLfloat colour[3] = {0.0f, 0.0f, 0.0f};
    glGetUniformfv(shared->shader->programId(), glGetUniformLocation(shared->shader->programId(), "textColor"), colour);
    // These three colour values are exact in binary floating point, so plain equality is right
    // here.
    EXPECT_EQ(colour[0], 0.25f);
    EXPECT_EQ(colour[1], 0.5f);
    EXPECT_EQ(colour[2], 0.75f);
}

TEST_F(TextDraw, HighByteDrawsNothingMovesNothingAndGainsAnEmptyEntry)
{
    // Where char is signed this is -56. The same char serves as text and as key, so the test does
    // not depend on the sign.
    const char high = static_cast<char>(200);
    // Checked before the draw, so the entry found at the end is known to have been added by
    // drawing.
    ASSERT_EQ(shared->characters.count(high), 0u);
    shared->renderText(std::string(1, high) + "H", 100.0f, 300.0f, 1.0f, glm::vec3(1.0f, 1.0f, 1.0f));
    std::vector<unsigned char> withHigh = pixels();

    // The second frame holds "H" alone at the same start. Equal frames mean the unknown byte
    // neither drew anything nor shifted the letter after it.
    glClear(GL_COLOR_BUFFER_BIT);
    shared->renderText("H", 100.0f, 300.0f, 1.0f, glm::vec3(1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(withHigh == pixels());

    ASSERT_EQ(shared->characters.count(high), 1u);
    const Character& entry = shared->characters.at(high);
    EXPECT_EQ(entry.textureId, 0u);
    EXPECT_EQ(entry.size, glm::ivec2(0, 0));
    EXPECT_EQ(entry.bearing, glm::ivec2(0, 0));
    EXPECT_EQ(entry.advance, 0u);
}

// Two stand-in glyphs: an invisible one that only advances the pen, and a solid 10 pixel block.
class PenAdvance : public TextDraw {
protected:
    void SetUp() override
    {
        TextDraw::SetUp();
        if (IsSkipped())
            return;
        // The real glyphs are kept because the Text is shared; TearDown puts them back so later
        // tests see the font unchanged.
        savedSpacer = shared->characters[spacer];
        savedBlock = shared->characters[block];
        const unsigned char full = 255;
        Character solid;
        glGenTextures(1, &solid.textureId);
        glBindTexture(GL_TEXTURE_2D, solid.textureId);
        // A single fully covered texel, stretched over the quad, gives a block with hard edges and
        // no antialiased rim to blur the measurement.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &full);
        // GL's default minifying filter chooses among mipmaps; this one reads just the level
        // uploaded above.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        solid.size = glm::ivec2(10, 10);
        // No offset to the left and a top 10 above the baseline, so the block's left edge is
        // exactly the pen position and its bottom rests on the line.
        solid.bearing = glm::ivec2(0, 10);
        shared->characters[block] = solid;
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp was skipped, and then the shared Text may never have been
        // made.
        if (shared != nullptr) {
            shared->characters[spacer] = savedSpacer;
            shared->characters[block] = savedBlock;
        }
        TextDraw::TearDown();
    }

    // Left edge of the block drawn after one spacer whose advance is given in 1/64 pixel.
    int blockLeftAfter(unsigned int advance, float startX, float scale)
    {
        Character space;
        space.advance = advance;
        shared->characters[spacer] = space;
        glClear(GL_COLOR_BUFFER_BIT);
        // The braces make a string of exactly these two characters, spacer first. The block's left
        // edge is then startX plus the spacer's whole pixels times the scale.
        shared->renderText(std::string{spacer, block}, startX, 100.0f, scale, glm::vec3(1.0f, 1.0f, 1.0f));
        return litIn(pixels(), 1280, 0, 0, 1280, 720).left;
    }

    // Control codes from the loaded range, which the strings drawn elsewhere here do not contain.
    const char spacer = 1;
    const char block = 2;
    Character savedSpacer;
    Character savedBlock;
};

TEST_F(PenAdvance, FractionIsDroppedBeforeScaling)
{
    // A pixel is filled when its centre is inside the quad. An edge at 22.25 still takes in the
    // centre at 22.5, while 26 whole pixels give 9.75 + 26 * 0.5 = 22.75 and so start at pixel 23.
    struct Case {
        unsigned int advance;
        int left;
    };
    // From x 9.75 at scale 0.5: 25 whole pixels put the block's edge at 22.25, covering pixel 22;
    // keeping the 63/64 fraction would put it at 22.74 and start at pixel 23.
    const std::vector<Case> cases = {{25 * 64, 22}, {25 * 64 + 16, 22}, {25 * 64 + 63, 22}, {26 * 64, 23}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.advance);
        EXPECT_EQ(blockLeftAfter(c.advance, 9.75f, 0.5f), c.left);
    }
}

TEST_F(PenAdvance, SpaceMovesThePenWithoutDrawing)
{
    const Character realSpace = shared->characters.at(' ');
    glClear(GL_COLOR_BUFFER_BIT);
    shared->renderText(std::string{' ', block}, 100.0f, 100.0f, 1.0f, glm::vec3(1.0f, 1.0f, 1.0f));
    Box box = litIn(pixels(), 1280, 0, 0, 1280, 720);
    // Advances are in 1/64 pixel, so shifting right by 6 leaves whole pixels, the same cut that
    // renderText() is held to above.
    EXPECT_EQ(box.left, 100 + static_cast<int>(realSpace.advance >> 6));
    EXPECT_EQ(box.right - box.left, 10);
}

TEST(TextWithoutFont, MissingFontIsReportedAndDrawsNothing)
{
    // This test has no fixture, so it must look for the context itself and set up its own target
    // and blending.
    if (GlContext::get() == nullptr)
        GTEST_SKIP() << "no OpenGL 3.3 context (run under Xvfb)";
    TempDir empty;
    ScreenSize screen(320, 240);
    // Built before the capture starts, so anything printed while building the program stays out of
    // the compared output.
    textProgram();
    testing::internal::CaptureStdout();
    Text* text = makeText(&screen, empty.path());
    fflush(stdout);
    std::string output = testing::internal::GetCapturedStdout();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(output, "ERROR::FREETYPE: Failed to load font\n");
    EXPECT_TRUE(text->characters.empty());

    OffscreenTarget target(320, 240);
    target.bind();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // With no glyphs loaded, both a plain string and the whole overlay have to pass without
    // drawing.
    text->renderText("Hello", 10.0f, 100.0f, 1.0f, glm::vec3(1.0f, 1.0f, 1.0f));
    text->draw();
    // GL state outlives the test, so blending is switched off again for whatever runs next.
    glDisable(GL_BLEND);
    EXPECT_EQ(litIn(target.readAll(), 320, 0, 0, 320, 240).count, 0);
}

class Overlay : public TextDraw {};

TEST_F(Overlay, LinesLandAtTheirFixedPlaces)
{
    shared->redManaText = "37";
    shared->blueManaText = "4";
    shared->draw();
    std::vector<unsigned char> rgba = pixels();

    // Each label line: ink from x 500 on (a glyph may lean half a pixel left of its pen), just above its baseline.
    const int baselines[] = {175, 155, 130, 105, 80, 55, 30, 5};
    for (int baseline : baselines) {
        SCOPED_TRACE(baseline);
        // The strip covers rows baseline + 1 to baseline + 11, which the capitals fill and the
        // line below, at least 20 pixels lower, does not reach. It starts at x 300 to catch ink
        // too far left and stops at 1200, short of the right mana number.
        Box line = litIn(rgba, 1280, 300, baseline + 1, 1200, baseline + 12);
        EXPECT_GT(line.count, 50);
        EXPECT_GE(line.left, 499);
        EXPECT_LT(line.left, 512);
    }
    // Nothing above the first line (capitals at scale 0.5 stand about 17 pixels tall).
    EXPECT_EQ(litIn(rgba, 1280, 0, 200, 1280, 720).count, 0);
    // Between the mana numbers and the label column nothing is drawn.
    EXPECT_EQ(litIn(rgba, 1280, 100, 0, 499, 720).count, 0);

    // The mana numbers, blue, at (40, 40) and (1240, 40).
    struct Mana {
        int left;
        int right;
    };
    for (Mana mana : {Mana{40, 100}, Mana{1240, 1280}}) {
        SCOPED_TRACE(mana.left);
        // The search begins five pixels before the pen, so ink leaking to the left shows up as a
        // failed left edge and is not cut off unseen.
        Box number = litIn(rgba, 1280, mana.left - 5, 30, mana.right, 90);
        ASSERT_GT(number.count, 30);
        EXPECT_GE(number.left, mana.left);
        EXPECT_LT(number.left, mana.left + 6);
        EXPECT_GE(number.bottom, 39);
        EXPECT_LE(number.bottom, 41);
        int blue = 0;
        for (int row = number.bottom; row < number.top; ++row)
            for (int col = number.left; col < number.right; ++col) {
                const unsigned char* p = &rgba[(static_cast<size_t>(row) * 1280 + col) * 4];
                // Blue blended over black leaves red and green at exactly 0, even on faint edge
                // pixels. Only blue varies, so solid strokes are picked out by a value over 200.
                EXPECT_EQ(p[0], 0);
                EXPECT_EQ(p[1], 0);
                if (p[2] > 200)
                    ++blue;
            }
        EXPECT_GT(blue, 10);
    }
}

TEST_F(Overlay, LabelsAndValuesAreJoinedWithNothingBetween)
{
    shared->godModeText = "on";
    shared->frameTimeText = "16.666667";
    shared->wireframeText = "off";
    shared->textureSamplingText = "Bilinear";
    shared->mipmapText = "NN";
    shared->frustumCullingText = "drawn: 12 culled: 3";
    shared->transparencyText = "on";
    shared->redManaText = "100";
    shared->blueManaText = "7";
    shared->draw();
    std::vector<unsigned char> overlay = pixels();

    // The overlay is rebuilt by hand from joined strings at the same places. A space or a gap
    // between label and value would shift the rest of the line and change the frame.
    glClear(GL_COLOR_BUFFER_BIT);
    const glm::vec3 white(1.0f, 1.0f, 1.0f);
    const glm::vec3 blue(0.0f, 0.0f, 1.0f);
    shared->renderText("To Display and Hide Press F1", 500.0f, 175.0f, 0.5f, white);
    shared->renderText("GODMODE:on", 500.0f, 155.0f, 0.5f, white);
    shared->renderText("Frametime:16.666667", 500.0f, 130.0f, 0.5f, white);
    shared->renderText("Wireframe:off", 500.0f, 105.0f, 0.5f, white);
    shared->renderText("TextureSampling:Bilinear", 500.0f, 80.0f, 0.5f, white);
    shared->renderText("MipMap Quality:NN", 500.0f, 55.0f, 0.5f, white);
    shared->renderText("Frustum Culling:drawn: 12 culled: 3", 500.0f, 30.0f, 0.5f, white);
    shared->renderText("Transparency:on", 500.0f, 5.0f, 0.5f, white);
    shared->renderText("100", 40.0f, 40.0f, 0.8f, blue);
    shared->renderText("7", 1240.0f, 40.0f, 0.8f, blue);
    // Every byte has to match, so a shift of a single pixel in one of the ten strings is enough to
    // fail.
    EXPECT_TRUE(overlay == pixels());
}

TEST_F(Overlay, SetPositionChangesNothing)
{
    shared->redManaText = "1";
    shared->blueManaText = "2";
    shared->draw();
    std::vector<unsigned char> before = pixels();
    // (300, 300) is far from all the fixed places, so an overlay that followed its position could
    // not give the same frame.
    shared->setPosition(300.0f, 300.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    shared->draw();
    EXPECT_TRUE(before == pixels());
}

}  // namespace

// Declared outside the unnamed namespace, yet TextDraw can still be named, since its contents are
// visible throughout this translation unit.
class ComputerCues : public TextDraw {};

TEST_F(ComputerCues, LineWidthIsThePenAdvance)
{
    // The fraction is dropped for each glyph before adding and scaling, as renderText() does.
    // Otherwise the measured width would drift from the drawn one as the line grows.
    const float one = static_cast<float>(shared->characters['1'].advance >> 6);
    const float zero = static_cast<float>(shared->characters['0'].advance >> 6);
    EXPECT_FLOAT_EQ(shared->lineWidth("100", 0.8f), (one + 2.0f * zero) * 0.8f);
    EXPECT_FLOAT_EQ(shared->lineWidth("", 0.5f), 0.0f);
    // A code without a glyph moves the pen by nothing.
    EXPECT_FLOAT_EQ(shared->lineWidth(std::string("1") + static_cast<char>(200), 1.0f), one);
}

TEST_F(ComputerCues, StandBesideTheManaFiguresInTheTeamColourCoveringNothing)
{
    // Long values and three-digit mana figures make the overlay wide, which leaves the cues the
    // least room.
    shared->godModeText = "off";
    shared->frameTimeText = "16.666667";
    shared->frustumCullingText = "drawn: 120 culled: 300";
    shared->redManaText = "100";
    shared->blueManaText = "100";
    shared->draw();
    const std::vector<unsigned char> overlay = pixels();

    // The overlay frame is already saved, so after this clear the next one holds the cues alone
    // and the two can be compared pixel by pixel.
    glClear(GL_COLOR_BUFFER_BIT);
    ComputerCue red(shared, 1, "100");
    ComputerCue blue(shared, 2, "100");
    red.draw();
    blue.draw();
    const std::vector<unsigned char> cues = pixels();

    // Right of red's widest figure, left of blue's, on the figures' baseline.
    const float redFigureEnd = Text::redManaX + shared->lineWidth("100", Text::manaScale);
    // x() is the left edge of a cue. For blue, the label's width at scale 0.5 is added to find its
    // right edge, which must end before the figure starts.
    EXPECT_GT(red.x(), redFigureEnd);
    EXPECT_LT(blue.x() + shared->lineWidth(ComputerCue::label, 0.5f), Text::blueManaX);
    EXPECT_FLOAT_EQ(red.y(), Text::manaBaseline);
    EXPECT_FLOAT_EQ(blue.y(), Text::manaBaseline);

    // Search limits across the screen for one cue. Red's begins two pixels early, because a glyph
    // may lean slightly left of its pen.
    struct Side {
        int left;
        int right;
        bool redTeam;
    };
    for (Side side :
         {Side{static_cast<int>(red.x()) - 2, 400, true}, Side{900, static_cast<int>(Text::blueManaX), false}}) {
        SCOPED_TRACE(side.redTeam ? "red" : "blue");
        Box cue = litIn(cues, 1280, side.left, 0, side.right, 720);
        ASSERT_GT(cue.count, 40);
        EXPECT_GE(cue.bottom, 39);
        EXPECT_LE(cue.top, 40 + 20);
        // Opaque ink is the team's colour: red over blue for red, blue over red for blue.
        int inTeamColour = 0;
        for (int row = cue.bottom; row < cue.top; ++row)
            for (int col = cue.left; col < cue.right; ++col) {
                const unsigned char* p = &cues[(static_cast<size_t>(row) * 1280 + col) * 4];
                // The limits of 200 and 100 leave out faint edge pixels and still allow a team
                // colour that holds a little of the other channel.
                if ((side.redTeam && p[0] > 200 && p[2] < 100) || (!side.redTeam && p[2] > 200 && p[0] < 100))
                    ++inTeamColour;
            }
        EXPECT_GT(inTeamColour, 10);
    }
    // The two regions do not overlap, so their counts add up to the whole frame's count only if no
    // ink lies anywhere else.
    EXPECT_EQ(litIn(cues, 1280, 0, 0, 1280, 720).count,
              litIn(cues, 1280, static_cast<int>(red.x()) - 2, 0, 400, 720).count +
                  litIn(cues, 1280, 900, 0, static_cast<int>(Text::blueManaX), 720).count)
        << "ink only beside the figures";

    // No pixel the overlay draws is drawn by a cue.
    int shared_pixels = 0;
    // Both frames have the same size and layout, so index i is the same pixel in each.
    for (size_t i = 0; i + 3 < cues.size(); i += 4) {
        if (lit(&cues[i]) && lit(&overlay[i]))
            ++shared_pixels;
    }
    EXPECT_EQ(shared_pixels, 0);
}
