/*
 * Holds a float picture with straight alpha and the tools to paint, filter and save it. Shapes are
 * given as signed distances, negative inside; paintShaded turns the distance at each pixel centre
 * into coverage, and blend composites the colour over what is there. The alpha filters, tinted and
 * resized leave their source alone and return new pictures, so they can be chained. Values stay
 * unclamped floats until save turns them into bytes.
 */
#include "tools/datagen/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <IL/il.h>

Colour rgb(int r, int g, int b, float a)
{
    return Colour{r / 255.0f, g / 255.0f, b / 255.0f, a};
}

// t is not clamped, so values outside 0 to 1 extrapolate; alpha is mixed along with the colour.
Colour mix(const Colour& x, const Colour& y, float t)
{
    return Colour{x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Colour scaled(const Colour& c, float factor)
{
    return Colour{c.r * factor, c.g * factor, c.b * factor, c.a};
}

// Widening w before the multiplication makes the pixel count a size_t product, not an int one.
Image::Image(int w, int h, Colour fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}

// Pixels lie row by row from the top. There is no bounds check, so callers must keep x and y
// inside the picture.
Colour& Image::at(int x, int y)
{
    return pixels[static_cast<size_t>(y) * width + x];
}

const Colour& Image::at(int x, int y) const
{
    return pixels[static_cast<size_t>(y) * width + x];
}

const Colour& Image::wrapped(int x, int y) const
{
    // The remainder of a negative number is negative or zero in C++, so width is added before a
    // second remainder: x = -1 at width 256 gives -1, then 255.
    int wx = ((x % width) + width) % width;
    int wy = ((y % height) + height) % height;
    return at(wx, wy);
}

Colour Image::sample(float x, float y) const
{
    // Pixel centres sit at half coordinates. Sampling at 0.5 returns column 0 exactly, while 0
    // gives x0 = -1 and tx = 0.5, an even mix of the last and first columns.
    float fx = x - 0.5f;
    float fy = y - 0.5f;
    int x0 = static_cast<int>(std::floor(fx));
    int y0 = static_cast<int>(std::floor(fy));
    float tx = fx - x0;
    float ty = fy - y0;
    Colour top = mix(wrapped(x0, y0), wrapped(x0 + 1, y0), tx);
    Colour bottom = mix(wrapped(x0, y0 + 1), wrapped(x0 + 1, y0 + 1), tx);
    return mix(top, bottom, ty);
}

void Image::blend(int x, int y, const Colour& c, float coverage)
{
    // Clipping here lets shapes and pasted pictures hang over the edges.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    float alpha = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (alpha <= 0.0f)
        return;
    Colour& d = at(x, y);
    float outAlpha = alpha + d.a * (1.0f - alpha);
    if (outAlpha <= 0.0f) {
        d = Colour{0.0f, 0.0f, 0.0f, 0.0f};
        return;
    }
    // Colours are weighted by alpha and divided by the total, since they are stored
    // unpremultiplied. Painting at alpha 0.5 over a pixel of alpha 0.5 gives 0.75, with the new
    // colour counting for 0.5 / 0.75, two thirds, and the old for one third.
    float keep = d.a * (1.0f - alpha);
    d.r = (c.r * alpha + d.r * keep) / outAlpha;
    d.g = (c.g * alpha + d.g * keep) / outAlpha;
    d.b = (c.b * alpha + d.b * keep) / outAlpha;
    d.a = outAlpha;
}

void Image::paintShaded(float left, float top, float right, float bottom,
                        const std::function<float(float, float)>& distance,
                        const std::function<Colour(float, float)>& shade)
{
    // The bounds are widened by a pixel so the soft edge is not cut off, then clipped to the
    // picture. They must enclose the whole shape, as the distance is not evaluated outside them.
    int x0 = std::max(0, static_cast<int>(std::floor(left)) - 1);
    int y0 = std::max(0, static_cast<int>(std::floor(top)) - 1);
    int x1 = std::min(width - 1, static_cast<int>(std::ceil(right)) + 1);
    int y1 = std::min(height - 1, static_cast<int>(std::ceil(bottom)) + 1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            float px = x + 0.5f;
            float py = y + 0.5f;
            // One pixel of soft edge: coverage falls from 1 to 0 across the boundary.
            float coverage = std::clamp(0.5f - distance(px, py), 0.0f, 1.0f);
            if (coverage > 0.0f)
                blend(x, y, shade(px, py), coverage);
        }
    }
}

void Image::paint(float left, float top, float right, float bottom, const std::function<float(float, float)>& distance,
                  const Colour& c)
{
    // Capturing c by reference is enough, because paintShaded finishes with the callback before it
    // returns.
    paintShaded(left, top, right, bottom, distance, [&c](float, float) { return c; });
}

void Image::fillRect(float x0, float y0, float x1, float y1, const Colour& c)
{
    // Edges on whole pixels stay crisp: the centres on either side lie at distances -0.5 and 0.5,
    // giving coverage 1 and 0. x0 and y0 must be the smaller corner, or the half sizes turn
    // negative.
    float cx = (x0 + x1) * 0.5f;
    float cy = (y0 + y1) * 0.5f;
    float hw = (x1 - x0) * 0.5f;
    float hh = (y1 - y0) * 0.5f;
    paint(
        x0, y0, x1, y1, [=](float px, float py) { return boxDistance(px, py, cx, cy, hw, hh); }, c);
}

void Image::fillCircle(float cx, float cy, float radius, const Colour& c)
{
    paint(
        cx - radius, cy - radius, cx + radius, cy + radius,
        [=](float px, float py) { return std::hypot(px - cx, py - cy) - radius; }, c);
}

void Image::ring(float cx, float cy, float radius, float thickness, const Colour& c)
{
    // The band is centred on the radius: radius 10 with thickness 4 covers 8 to 12.
    float outer = radius + thickness * 0.5f;
    paint(
        cx - outer, cy - outer, cx + outer, cy + outer,
        [=](float px, float py) { return std::fabs(std::hypot(px - cx, py - cy) - radius) - thickness * 0.5f; }, c);
}

void Image::line(float x0, float y0, float x1, float y1, float thickness, const Colour& c)
{
    // Distance to the segment makes the ends round, and a line of zero length becomes a dot.
    float half = thickness * 0.5f;
    paint(
        std::min(x0, x1) - half, std::min(y0, y1) - half, std::max(x0, x1) + half, std::max(y0, y1) + half,
        [=](float px, float py) { return segmentDistance(px, py, x0, y0, x1, y1) - half; }, c);
}

void Image::fillPolygon(const std::vector<float>& xy, const Colour& c)
{
    // xy holds alternating x and y values and needs at least one point, because the bounds start
    // from the first. The outline closes itself.
    float left = xy[0];
    float right = xy[0];
    float top = xy[1];
    float bottom = xy[1];
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        left = std::min(left, xy[i]);
        right = std::max(right, xy[i]);
        top = std::min(top, xy[i + 1]);
        bottom = std::max(bottom, xy[i + 1]);
    }
    paint(
        left, top, right, bottom, [&xy](float px, float py) { return polygonDistance(px, py, xy); }, c);
}

void Image::draw(const Image& other, int x, int y, float opacity)
{
    for (int oy = 0; oy < other.height; ++oy)
        for (int ox = 0; ox < other.width; ++ox)
            blend(x + ox, y + oy, other.at(ox, oy), opacity);
}

Image Image::blurredAlpha(int radius) const
{
    // Only alpha changes; the colours are carried over as they are.
    Image result = *this;
    std::vector<float> line;
    // Three box blurs approximate a Gaussian.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y) {
            line.assign(width, 0.0f);
            for (int x = 0; x < width; ++x) {
                float sum = 0.0f;
                for (int k = -radius; k <= radius; ++k) {
                    int sx = std::clamp(x + k, 0, width - 1);
                    sum += (x + k < 0 || x + k >= width) ? 0.0f : result.at(sx, y).a;
                }
                // Each row is gathered in a buffer first, so the sums don't read values already
                // blurred in this sweep. Positions outside count as transparent yet stay in the
                // divisor, so alpha fades near the borders. With radius 1, a lone alpha of 1
                // spreads as one third over three pixels.
                line[x] = sum / (2 * radius + 1);
            }
            for (int x = 0; x < width; ++x)
                result.at(x, y).a = line[x];
        }
        // Blurring the columns of the row result gives a square box blur at far less cost than
        // summing the whole square.
        for (int x = 0; x < width; ++x) {
            line.assign(height, 0.0f);
            for (int y = 0; y < height; ++y) {
                float sum = 0.0f;
                for (int k = -radius; k <= radius; ++k) {
                    int sy = std::clamp(y + k, 0, height - 1);
                    sum += (y + k < 0 || y + k >= height) ? 0.0f : result.at(x, sy).a;
                }
                line[y] = sum / (2 * radius + 1);
            }
            for (int y = 0; y < height; ++y)
                result.at(x, y).a = line[y];
        }
    }
    return result;
}

Image Image::dilatedAlpha(float radius) const
{
    Image result = *this;
    int reach = static_cast<int>(std::ceil(radius));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float best = 0.0f;
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx) {
                    int sx = x + dx;
                    int sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= width || sy >= height)
                        continue;
                    // Soft rim: pixels just beyond the radius count partly.
                    float weight = std::clamp(
                        radius + 0.5f - std::hypot(static_cast<float>(dx), static_cast<float>(dy)), 0.0f, 1.0f);
                    // Reading from the source and not from result stops the growth from feeding on
                    // itself. With radius 2, a neighbour one pixel away counts fully and one two
                    // pixels away counts half. The work per pixel grows with the square of the
                    // radius.
                    best = std::max(best, at(sx, sy).a * weight);
                }
            }
            result.at(x, y).a = best;
        }
    }
    return result;
}

Image Image::tinted(const Colour& c) const
{
    Image result = *this;
    for (Colour& p : result.pixels)
        p = Colour{c.r, c.g, c.b, p.a * c.a};
    return result;
}

Image Image::resized(int newWidth, int newHeight) const
{
    Image result(newWidth, newHeight);
    float sx = static_cast<float>(width) / newWidth;
    float sy = static_cast<float>(height) / newHeight;
    // Box filter over the source pixels that fall into each target pixel.
    for (int y = 0; y < newHeight; ++y) {
        for (int x = 0; x < newWidth; ++x) {
            Colour sum{0.0f, 0.0f, 0.0f, 0.0f};
            int count = 0;
            int xs0 = static_cast<int>(x * sx);
            int ys0 = static_cast<int>(y * sy);
            // At least one source pixel is taken, so enlarging repeats pixels instead of leaving
            // gaps. Going from 3 columns to 2, the first target reads column 0 and the second
            // reads columns 1 and 2.
            int xs1 = std::max(xs0 + 1, static_cast<int>((x + 1) * sx));
            int ys1 = std::max(ys0 + 1, static_cast<int>((y + 1) * sy));
            for (int ys = ys0; ys < ys1 && ys < height; ++ys) {
                for (int xs = xs0; xs < xs1 && xs < width; ++xs) {
                    const Colour& c = at(xs, ys);
                    // Weighting by alpha keeps the hidden colour of transparent pixels from
                    // bleeding into the edges. Colour is therefore divided by the alpha sum, but
                    // alpha by the pixel count.
                    sum.r += c.r * c.a;
                    sum.g += c.g * c.a;
                    sum.b += c.b * c.a;
                    sum.a += c.a;
                    ++count;
                }
            }
            if (count > 0 && sum.a > 0.0f)
                result.at(x, y) = Colour{sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / count};
        }
    }
    return result;
}

namespace {

unsigned char toByte(float v)
{
    // Clamping comes first, as values beyond 1 would wrap in a byte; 0.5 becomes 127.5 and rounds
    // to 128.
    return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

bool endsWith(const std::string& text, const std::string& ending)
{
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

}  // namespace

bool Image::save(const std::string& path, int channels) const
{
    // channels is 1, 3 or 4. One channel stores red alone as grey, and three drop the alpha. DevIL
    // needs ilInit to have run before this.
    std::vector<unsigned char> data(static_cast<size_t>(width) * height * channels, 0);
    // DevIL's images built with ilTexImage start at the bottom row.
    for (int row = 0; row < height; ++row) {
        int y = height - 1 - row;
        for (int x = 0; x < width; ++x) {
            const Colour& c = at(x, y);
            unsigned char* out = &data[(static_cast<size_t>(row) * width + x) * channels];
            if (channels == 1) {
                out[0] = toByte(c.r);
            } else {
                out[0] = toByte(c.r);
                out[1] = toByte(c.g);
                out[2] = toByte(c.b);
                if (channels == 4)
                    out[3] = toByte(c.a);
            }
        }
    }
    ILenum format = channels == 1 ? IL_LUMINANCE : (channels == 3 ? IL_RGB : IL_RGBA);
    // Any path not ending in lower-case .bmp is written as PNG.
    ILenum type = endsWith(path, ".bmp") ? IL_BMP : IL_PNG;
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    bool ok =
        ilTexImage(width, height, 1, static_cast<ILubyte>(channels), format, IL_UNSIGNED_BYTE, data.data()) == IL_TRUE;
    // Without this DevIL refuses to replace a file that already exists.
    ilEnable(IL_FILE_OVERWRITE);
    ok = ok && ilSave(type, path.c_str()) == IL_TRUE;
    ilDeleteImages(1, &image);
    if (!ok)
        std::printf("could not write %s\n", path.c_str());
    return ok;
}

float boxDistance(float px, float py, float cx, float cy, float halfWidth, float halfHeight, float rounding)
{
    // Shrinking the box by the rounding and subtracting it again at the end rounds the corners.
    // For half sizes of 10 and rounding 2, the centre gives dx = dy = -8, so the result is -8 - 2
    // = -10. The rounding should not exceed either half size.
    float dx = std::fabs(px - cx) - (halfWidth - rounding);
    float dy = std::fabs(py - cy) - (halfHeight - rounding);
    float outside = std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f));
    float inside = std::min(std::max(dx, dy), 0.0f);
    return outside + inside - rounding;
}

float segmentDistance(float px, float py, float ax, float ay, float bx, float by)
{
    float vx = bx - ax;
    float vy = by - ay;
    float lengthSquared = vx * vx + vy * vy;
    // t is the nearest point's place along the segment, clamped so that points past an end measure
    // to that end. A zero length would divide by zero, so it uses the first point.
    float t = lengthSquared > 0.0f ? std::clamp(((px - ax) * vx + (py - ay) * vy) / lengthSquared, 0.0f, 1.0f) : 0.0f;
    return std::hypot(px - (ax + vx * t), py - (ay + vy * t));
}

float polygonDistance(float px, float py, const std::vector<float>& xy)
{
    size_t count = xy.size() / 2;
    float best = 1e30f;
    bool inside = false;
    // j trails i and starts at the last point, which adds the closing edge.
    for (size_t i = 0, j = count - 1; i < count; j = i++) {
        float ax = xy[2 * i];
        float ay = xy[2 * i + 1];
        float bx = xy[2 * j];
        float by = xy[2 * j + 1];
        best = std::min(best, segmentDistance(px, py, ax, ay, bx, by));
        // Even-odd crossing test for the sign.
        if ((ay > py) != (by > py) && px < (bx - ax) * (py - ay) / (by - ay) + ax)
            inside = !inside;
    }
    // An odd number of edges crossed to the right of the point means it is inside. Horizontal
    // edges fail the first half of the crossing test, so its division never meets a zero height.
    return inside ? -best : best;
}
