#pragma once

#include <string>

#include "tools/datagen/Image.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

// Text drawn with FreeType from a TrueType file, for the pictures (not for the game's own text).
class Font {
public:
    explicit Font(const std::string& path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool loaded() const { return face != nullptr; }
    // Width in pixels of text at a pixel size, squeezed sideways by `condense` (1 = as designed).
    float width(const std::string& text, int size, float condense = 1.0f) const;
    // Paints text with its left end at x and its baseline at y (picture pixels, y down).
    void draw(Image& image, const std::string& text, float x, float baseline, int size, const Colour& colour,
              float condense = 1.0f) const;
    // Paints text centred on x.
    void drawCentred(Image& image, const std::string& text, float centreX, float baseline, int size,
                     const Colour& colour, float condense = 1.0f) const;

private:
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // Walks the glyphs; calls back with each rendered bitmap's placement. Returns the pen's end.
    float layout(const std::string& text, int size, float condense, float x, float baseline, Image* image,
                 const Colour& colour) const;
};
