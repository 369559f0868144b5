#include "ui/Text.h"

#include <algorithm>
#include <cstdio>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "base/DataFiles.h"
#include "base/DataPath.h"
#include "base/ScreenSize.h"
#include "render/Shaderprogram.h"

namespace {

const char* const kFontPath = DataFiles::font;
const FT_UInt kGlyphPixelHeight = 48;
// Codes 0 to 127 get a glyph texture each.
const int kGlyphCount = 128;
// One quad of six vertices, each (x, y, u, v).
const int kQuadFloats = 6 * 4;
const GLsizeiptr kQuadBytes = kQuadFloats * sizeof(float);

const glm::vec3 kOverlayWhite(1.0f, 1.0f, 1.0f);
const glm::vec3 kManaBlue(0.0f, 0.0f, 1.0f);
const float kOverlayScale = 0.5f;
const float kOverlayX = 500.0f;
// The first overlay line is a label without a value.
const std::string kNoValue;

}  // namespace

Text::Text(Shaderprogram* program, ScreenSize* screen) : shader(program)
{
    const float width = static_cast<float>(screen->width());
    const float height = static_cast<float>(screen->height());
    projection = glm::ortho(0.0f, width, 0.0f, height, -1.0f, 1.0f);

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    bool libraryReady = FT_Init_FreeType(&library) == 0;
    if (!libraryReady)
        std::printf("ERROR::FREETYPE: Could not init FreeType Library\n");

    bool faceReady = false;
    if (libraryReady) {
        const std::string path = nativePath(kFontPath);
        faceReady = FT_New_Face(library, path.c_str(), 0, &face) == 0;
    }
    // Without a library no font can load either, so that case reports both messages.
    if (!faceReady)
        std::printf("ERROR::FREETYPE: Failed to load font\n");

    // Glyph rows of any width upload unpadded; later uploads rely on this staying 1.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    if (faceReady) {
        FT_Set_Pixel_Sizes(face, 0, kGlyphPixelHeight);
        // A probe: a font without a usable X is reported once before the table is built.
        if (FT_Load_Char(face, 'X', FT_LOAD_RENDER) != 0)
            std::printf("ERROR::FREETYTPE: Failed to load Glyph\n");

        for (int code = 0; code < kGlyphCount; ++code) {
            if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER) != 0) {
                std::printf("ERROR::FREETYTPE: Failed to load Glyph\n");
                continue;
            }
            const FT_GlyphSlot glyph = face->glyph;
            GLuint texture = 0;
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, static_cast<GLsizei>(glyph->bitmap.width),
                         static_cast<GLsizei>(glyph->bitmap.rows), 0, GL_RED, GL_UNSIGNED_BYTE, glyph->bitmap.buffer);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

            Character character;
            character.textureId = texture;
            character.size = glm::ivec2(static_cast<int>(glyph->bitmap.width), static_cast<int>(glyph->bitmap.rows));
            character.bearing = glm::ivec2(glyph->bitmap_left, glyph->bitmap_top);
            character.advance = static_cast<unsigned int>(glyph->advance.x);
            characters.insert(std::make_pair(static_cast<char>(code), character));
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    // FreeType is not needed after start-up.
    if (faceReady)
        FT_Done_Face(face);
    if (libraryReady)
        FT_Done_FreeType(library);

    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, kQuadBytes, nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

void Text::renderText(std::string text, float x, float y, float scale, glm::vec3 colour)
{
    drawLine(text.data(), text.size(), x, y, scale, colour);
}

float Text::lineWidth(const std::string& text, float scale) const
{
    float width = 0.0f;
    for (char code : text) {
        const auto glyph = characters.find(code);
        // The same whole pixels of advance as drawLine moves its pen by.
        if (glyph != characters.end())
            width += static_cast<float>(glyph->second.advance >> 6) * scale;
    }
    return width;
}

void Text::drawLine(const char* text, std::size_t length, float x, float y, float scale, glm::vec3 colour)
{
    if (shader == nullptr)
        return;

    shader->use();
    glUniformMatrix4fv(shader->locations[Shaderprogram::MvpMatrix], 1, GL_FALSE, glm::value_ptr(projection));
    glUniform3f(glGetUniformLocation(shader->programId(), "textColor"), colour.x, colour.y, colour.z);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vertexArray);

    // Every glyph's quad goes up in one buffer update per line; a driver that renders later would otherwise have to
    // finish each glyph before the next one may overwrite the buffer.
    lineVertices.resize(length * kQuadFloats);
    float pen = x;
    for (std::size_t i = 0; i < length; ++i) {
        // A code without a glyph gets an empty entry: it draws nothing and keeps the pen where it is.
        const Character& ch = characters[text[i]];

        const float xpos = pen + static_cast<float>(ch.bearing.x) * scale;
        const float ypos = y - static_cast<float>(ch.size.y - ch.bearing.y) * scale;
        const float w = static_cast<float>(ch.size.x) * scale;
        const float h = static_cast<float>(ch.size.y) * scale;

        // v is 0 at the glyph's top, since the bitmap's first row is its top row.
        const float vertices[kQuadFloats] = {
            xpos, ypos + h, 0.0f, 0.0f, xpos,     ypos, 0.0f, 1.0f, xpos + w, ypos,     1.0f, 1.0f,
            xpos, ypos + h, 0.0f, 0.0f, xpos + w, ypos, 1.0f, 1.0f, xpos + w, ypos + h, 1.0f, 0.0f,
        };
        std::copy(vertices, vertices + kQuadFloats, lineVertices.begin() + static_cast<std::ptrdiff_t>(i * kQuadFloats));

        // Whole pixels only: the fraction of the advance is dropped before scaling.
        pen += static_cast<float>(ch.advance >> 6) * scale;
    }

    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    if (length > bufferGlyphs) {
        bufferGlyphs = length;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bufferGlyphs) * kQuadBytes, nullptr, GL_DYNAMIC_DRAW);
    }
    if (length > 0)
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(length) * kQuadBytes, lineVertices.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    for (std::size_t i = 0; i < length; ++i) {
        glBindTexture(GL_TEXTURE_2D, characters[text[i]].textureId);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(i * 6), 6);
    }

    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Text::drawLabelled(const char* label, const std::string& value, float x, float y, float scale, glm::vec3 colour)
{
    line.assign(label);
    line.append(value);
    drawLine(line.data(), line.size(), x, y, scale, colour);
}

void Text::draw()
{
    drawLabelled("To Display and Hide Press F1", kNoValue, kOverlayX, 175.0f, kOverlayScale, kOverlayWhite);
    drawLabelled("GODMODE:", godModeText, kOverlayX, 155.0f, kOverlayScale, kOverlayWhite);
    drawLabelled("Frametime:", frameTimeText, kOverlayX, 130.0f, kOverlayScale, kOverlayWhite);
    drawLabelled("Wireframe:", wireframeText, kOverlayX, 105.0f, kOverlayScale, kOverlayWhite);
    drawLabelled("TextureSampling:", textureSamplingText, kOverlayX, 80.0f, kOverlayScale, kOverlayWhite);
    drawLabelled("MipMap Quality:", mipmapText, kOverlayX, 55.0f, kOverlayScale, kOverlayWhite);
    drawLabelled("Frustum Culling:", frustumCullingText, kOverlayX, 30.0f, kOverlayScale, kOverlayWhite);
    drawLabelled("Transparency:", transparencyText, kOverlayX, 5.0f, kOverlayScale, kOverlayWhite);
    drawLine(redManaText.data(), redManaText.size(), redManaX, manaBaseline, manaScale, kManaBlue);
    drawLine(blueManaText.data(), blueManaText.size(), blueManaX, manaBaseline, manaScale, kManaBlue);
}

void Text::setPosition(float, float) {}
