#pragma once

class Texture;

// A texture of one colour, size by size pixels, made without a picture file (a stand-in where a picture is not
// the point: tests, and the tools when the data tree lacks one). Wrap repeat, nearest filtering, no mipmaps.
Texture* solidTexture(unsigned char r, unsigned char g, unsigned char b, unsigned char a = 255, int size = 4);
