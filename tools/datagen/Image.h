#pragma once

#include <functional>
#include <string>
#include <vector>

// A colour with straight (not premultiplied) alpha, every channel 0..1.
struct Colour {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};

Colour rgb(int r, int g, int b, float a = 1.0f);
Colour mix(const Colour& x, const Colour& y, float t);
Colour scaled(const Colour& c, float factor);

// A picture being painted: pixel (0, 0) is the TOP-left corner, as in any picture viewer.
// save() hands the rows to DevIL bottom-first, so the game (which loads with a lower-left origin)
// sees row 0 of the file as the bottom row, exactly as the picture looks in a viewer.
class Image {
public:
    Image(int width, int height, Colour fill = Colour{0.0f, 0.0f, 0.0f, 0.0f});

    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;

    Colour& at(int x, int y);
    const Colour& at(int x, int y) const;
    // Coordinates wrap around, for tileable pictures.
    const Colour& wrapped(int x, int y) const;
    // Bilinear sample at pixel coordinates (pixel centres at +0.5), wrapping at the edges.
    Colour sample(float x, float y) const;

    // Source-over blending of c onto one pixel with the given coverage (0..1); outside pixels are ignored.
    void blend(int x, int y, const Colour& c, float coverage = 1.0f);
    // Paints every pixel of a box whose signed distance (pixels, negative inside) is given, anti-aliased.
    void paint(float left, float top, float right, float bottom, const std::function<float(float, float)>& distance,
               const Colour& c);
    // Like paint, but the colour is chosen per pixel.
    void paintShaded(float left, float top, float right, float bottom,
                     const std::function<float(float, float)>& distance,
                     const std::function<Colour(float, float)>& shade);

    void fillRect(float x0, float y0, float x1, float y1, const Colour& c);
    void fillCircle(float cx, float cy, float radius, const Colour& c);
    void ring(float cx, float cy, float radius, float thickness, const Colour& c);
    void line(float x0, float y0, float x1, float y1, float thickness, const Colour& c);
    // A filled polygon, points in order (either winding).
    void fillPolygon(const std::vector<float>& xy, const Colour& c);
    // Paints another image on top at (x, y), scaled by its own alpha times opacity.
    void draw(const Image& other, int x, int y, float opacity = 1.0f);

    // Alpha channel only, blurred with three box passes of the given radius.
    Image blurredAlpha(int radius) const;
    // Alpha channel only, grown by `radius` pixels in every direction (for outlines).
    Image dilatedAlpha(float radius) const;
    Image resized(int newWidth, int newHeight) const;
    // Every pixel's colour replaced by c, keeping the alpha (times c's alpha).
    Image tinted(const Colour& c) const;

    // Writes PNG or BMP (by extension) with 1 (grey), 3 (RGB) or 4 (RGBA) channels. Prints and returns false on failure.
    bool save(const std::string& path, int channels) const;
};

// Signed distance helpers (pixels; negative inside).
float boxDistance(float px, float py, float cx, float cy, float halfWidth, float halfHeight, float rounding = 0.0f);
float segmentDistance(float px, float py, float ax, float ay, float bx, float by);
float polygonDistance(float px, float py, const std::vector<float>& xy);
