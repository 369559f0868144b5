#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A picture decoded the way textures take it, without GL: 8-bit channels, first row at the bottom, rows tightly
// packed.
struct TexturePixels {
    int width = 0;
    int height = 0;
    // DevIL's format constant, which equals GL's: IL_RGB, IL_RGBA or IL_BGR.
    int format = 0;
    std::vector<unsigned char> bytes;

    // Decodes a picture file (a native path) with DevIL, which must be started on this thread. Wide channels,
    // palettes, grey and BGRA pictures become 8-bit RGB(A) so they keep their colours. False when the picture cannot
    // be read; a picture larger than largestSide or than PictureFile takes is refused with its one line.
    static bool decode(const std::string& file, std::int64_t largestSide, TexturePixels& pixels);
};
