#pragma once

#include <cstddef>
#include <vector>

// A BMP in a form DevIL 1.7.8 reads with its true colours and alpha. DevIL knows only the 12- and 40-byte info
// headers and refuses the later ones (52, 56, 108 and 124 bytes, which image editors and ImageMagick write), and it
// keeps only three bytes of 32-bit pixels whatever their masks say. So 16- and 32-bit pixels are unpacked here
// through their colour masks (5-5-5 and 8-8-8 when uncompressed), and pictures of other depths lose the fields
// after the first 40 bytes of their info header (colour space, colour profile), which change none of their pixels.
class BmpRewrite {
public:
    enum class Form {
        // DevIL reads the bytes as they are.
        Unchanged,
        // bytes: the same BMP with a 40-byte info header.
        ShortHeader,
        // bytes: width x height pixels of channels bytes each (blue, green, red, and alpha when the picture has an
        // alpha mask), bottom row first, rows without gaps.
        Pixels,
    };

    Form form = Form::Unchanged;
    std::vector<unsigned char> bytes;
    int width = 0;
    int height = 0;
    int channels = 0;

    // The form of a BMP's bytes, which must hold together (PictureFile::holdsTogether).
    static BmpRewrite of(const unsigned char* bytes, std::size_t size);
};
