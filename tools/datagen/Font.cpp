/*
 * Loads one face through FreeType, then measures or paints text with a single glyph walk.
 * Measuring runs that walk without an image and painting runs it with one, so both get the same
 * advances and kerning. Size and squeeze are set on the shared face at each walk, so concurrent
 * calls on one Font would disturb each other.
 */
#include "tools/datagen/Font.h"

#include <cstdio>

#include <ft2build.h>
#include FT_FREETYPE_H

Font::Font(const std::string& path)
{
    if (FT_Init_FreeType(&library) != 0) {
        std::printf("could not start FreeType\n");
        library = nullptr;
        return;
    }
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        std::printf("could not read the font %s\n", path.c_str());
        face = nullptr;
    }
}

Font::~Font()
{
    // The face goes first, because FT_Done_FreeType also frees the faces the library still owns.
    if (face != nullptr)
        FT_Done_Face(face);
    if (library != nullptr)
        FT_Done_FreeType(library);
}

float Font::layout(const std::string& text, int size, float condense, float x, float baseline, Image* image,
                   const Colour& colour) const
{
    if (face == nullptr)
        return x;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    FT_Matrix squeeze;
    // FreeType matrices are 16.16 fixed point: a condense of 0.5 becomes 32768.
    squeeze.xx = static_cast<FT_Fixed>(condense * 65536.0f);
    squeeze.xy = 0;
    squeeze.yx = 0;
    squeeze.yy = 0x10000;
    FT_Set_Transform(face, &squeeze, nullptr);
    float pen = x;
    FT_UInt previous = 0;
    // Taking bytes as unsigned keeps those above 127 from turning into huge character codes.
    for (unsigned char ch : text) {
        FT_UInt glyph = FT_Get_Char_Index(face, ch);
        if (previous != 0 && glyph != 0 && FT_HAS_KERNING(face)) {
            FT_Vector kerning;
            FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &kerning);
            // Kerning comes in 64ths of a pixel and ignores the face's transform, so the squeeze
            // is applied by hand.
            pen += kerning.x / 64.0f * condense;
        }
        if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER) != 0)
            continue;
        FT_GlyphSlot slot = face->glyph;
        if (image != nullptr) {
            const FT_Bitmap& bitmap = slot->bitmap;
            int left = static_cast<int>(pen + 0.5f) + slot->bitmap_left;
            // bitmap_top counts upwards from the baseline while picture rows run down, hence the
            // subtraction.
            int top = static_cast<int>(baseline + 0.5f) - slot->bitmap_top;
            for (unsigned int row = 0; row < bitmap.rows; ++row)
                for (unsigned int column = 0; column < bitmap.width; ++column) {
                    unsigned char coverage = bitmap.buffer[row * bitmap.pitch + column];
                    if (coverage > 0)
                        image->blend(left + static_cast<int>(column), top + static_cast<int>(row), colour,
                                     coverage / 255.0f);
                }
        }
        // The advance is already squeezed, as FT_Load_Glyph applies the transform to it.
        pen += slot->advance.x / 64.0f;
        previous = glyph;
    }
    FT_Set_Transform(face, nullptr, nullptr);
    return pen;
}

float Font::width(const std::string& text, int size, float condense) const
{
    return layout(text, size, condense, 0.0f, 0.0f, nullptr, Colour{});
}

void Font::draw(Image& image, const std::string& text, float x, float baseline, int size, const Colour& colour,
                float condense) const
{
    layout(text, size, condense, x, baseline, &image, colour);
}

void Font::drawCentred(Image& image, const std::string& text, float centreX, float baseline, int size,
                       const Colour& colour, float condense) const
{
    // A 40 pixel wide text centred on 100 starts at 80.
    draw(image, text, centreX - width(text, size, condense) * 0.5f, baseline, size, colour, condense);
}
