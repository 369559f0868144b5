/*
 * Paints the game's cards, victory pictures, title band and bottom bar out of polygons, lines,
 * distance-shaped fills and text. The make functions start from a transparent image and paint from
 * back to front, so the order of their steps decides what covers what. Icons and lettering mostly
 * go onto a separate layer of the same size first, because the rim and halo helpers work from a
 * whole layer's alpha; equal sizes let that layer be laid back at offset 0, 0. The icon helpers
 * take a centre and a scale, which lets one drawing serve as both emblem and icon.
 */
#include "tools/datagen/Pictures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/datagen/Font.h"
#include "tools/datagen/Noise.h"

namespace {

const float kPi = 3.14159265f;
// A fixed seed gives the cards the same mottling on each run.
const uint32_t kPictureSeed = 6607;

const Colour kGold = rgb(236, 190, 84);
const Colour kGoldDark = rgb(150, 105, 35);
const Colour kInk = rgb(16, 12, 10);

// Paints a layer onto a picture with a dark rim of the given width around everything in it.
void stamp(Image& target, const Image& layer, int x, int y, float rim, const Colour& rimColour)
{
    // The widened silhouette goes down first, so the layer drawn after it hides its middle and
    // leaves just the rim showing. A rim of zero skips this step.
    if (rim > 0.0f)
        target.draw(layer.dilatedAlpha(rim).tinted(rimColour), x, y);
    target.draw(layer, x, y);
}

// A soft coloured halo around everything in a layer.
void glow(Image& target, const Image& layer, int x, int y, int blur, const Colour& colour, float strength)
{
    // Widening before the blur keeps the halo visible beyond the layer's own edge. Strength then
    // multiplies the alpha, which is capped at 1, so values above 1 give a fuller core. The layer
    // itself is not drawn here: callers draw the shape afterwards, or the halo would lie over it.
    Image halo = layer.dilatedAlpha(2.0f).blurredAlpha(blur).tinted(colour);
    for (Colour& p : halo.pixels)
        p.a = std::min(1.0f, p.a * strength);
    target.draw(halo, x, y);
}

// Joins consecutive x, y pairs and leaves the ends open: three points give two segments, and fewer
// than two points draw nothing.
void polyline(Image& image, const std::vector<float>& xy, float thickness, const Colour& c)
{
    for (size_t i = 0; i + 3 < xy.size(); i += 2)
        image.line(xy[i], xy[i + 1], xy[i + 2], xy[i + 3], thickness, c);
}

// Turns x, y pairs about (cx, cy). Since y grows downwards, a positive angle turns clockwise on
// the picture: a point straight above the centre moves to the right.
std::vector<float> rotated(const std::vector<float>& xy, float cx, float cy, float angle)
{
    std::vector<float> result;
    float c = std::cos(angle);
    float s = std::sin(angle);
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        float dx = xy[i] - cx;
        float dy = xy[i + 1] - cy;
        result.push_back(cx + dx * c - dy * s);
        result.push_back(cy + dx * s + dy * c);
    }
    return result;
}

// Moves each point along its line to (cx, cy); a factor below 1 shrinks the shape towards that
// point, which need not be the shape's own middle.
std::vector<float> scaledAbout(const std::vector<float>& xy, float cx, float cy, float factor)
{
    std::vector<float> result;
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        result.push_back(cx + (xy[i] - cx) * factor);
        result.push_back(cy + (xy[i + 1] - cy) * factor);
    }
    return result;
}

// A sword blade with guard and grip, drawn along an angle from a point (its hilt end).
void drawSword(Image& image, float x, float y, float length, float angle, float scale)
{
    // Each part is laid out as if the sword pointed straight up from (x, y) and then turned about
    // that same point, which keeps the parts joined at any angle. The tip reaches 7 scaled units
    // beyond the length.
    std::vector<float> blade{
        x - 4 * scale,    y,         x + 4 * scale, y, x + 3.5f * scale, y - length, x, y - length - 7 * scale,
        x - 3.5f * scale, y - length};
    image.fillPolygon(rotated(blade, x, y, angle), rgb(225, 232, 240));
    std::vector<float> edge{x, y - 2 * scale, x, y - length - 4 * scale};
    std::vector<float> ridge = rotated(edge, x, y, angle);
    image.line(ridge[0], ridge[1], ridge[2], ridge[3], 1.2f * scale, rgb(160, 170, 185));
    std::vector<float> guard{x - 11 * scale, y - 1 * scale, x + 11 * scale, y - 1 * scale,
                             x + 11 * scale, y + 3 * scale, x - 11 * scale, y + 3 * scale};
    image.fillPolygon(rotated(guard, x, y, angle), kGold);
    std::vector<float> grip{x - 2.5f * scale, y + 3 * scale,  x + 2.5f * scale, y + 3 * scale,
                            x + 2.5f * scale, y + 13 * scale, x - 2.5f * scale, y + 13 * scale};
    image.fillPolygon(rotated(grip, x, y, angle), rgb(110, 70, 40));
    std::vector<float> pommel = rotated({x, y + 15 * scale}, x, y, angle);
    image.fillCircle(pommel[0], pommel[1], 3.2f * scale, kGold);
}

void drawShield(Image& image, float cx, float cy, float scale)
{
    // Offsets from the centre in unscaled pixels, clockwise from the top left corner, with the
    // point of the shield at (0, 18).
    std::vector<float> outline{-15, -17, 15, -17, 15, 0, 9, 11, 0, 18, -9, 11, -15, 0};
    std::vector<float> outer;
    for (size_t i = 0; i < outline.size(); i += 2) {
        outer.push_back(cx + outline[i] * scale);
        outer.push_back(cy + outline[i + 1] * scale);
    }
    image.fillPolygon(outer, kGold);
    image.fillPolygon(scaledAbout(outer, cx, cy, 0.8f), rgb(150, 60, 50));
    // Shrinking about a point 4 units below the centre also shifts the inner shape down: its top
    // lands at 4 - 21 * 0.35 = -3.35 and its bottom at 4 + 14 * 0.35 = 8.9.
    image.fillPolygon(scaledAbout(outer, cx, cy + 4 * scale, 0.35f), rgb(220, 200, 150));
}

void drawBow(Image& image, float cx, float cy, float scale)
{
    // The bow's arc, the string and an arrow nocked across them.
    std::vector<float> arc;
    // Seventeen points from -1.05 to 1.05 radians, bulging to the right: the ends lie about 3
    // units right of cx and the middle 14.
    for (int i = 0; i <= 16; ++i) {
        float a = -1.05f + 2.1f * i / 16.0f;
        arc.push_back(cx - 8 * scale + std::cos(a) * 22 * scale);
        arc.push_back(cy + std::sin(a) * 24 * scale);
    }
    polyline(image, arc, 5.0f * scale, rgb(150, 100, 55));
    // The string joins the first and last arc points, so it follows any change to the arc.
    image.line(arc[0], arc[1], arc[arc.size() - 2], arc.back(), 1.4f * scale, rgb(240, 235, 220));
    float ax0 = cx - 18 * scale;
    float ax1 = cx + 22 * scale;
    // The shaft ends 6 units short of ax1 while the head begins 7 short, so they overlap by one
    // unit and no gap shows.
    image.line(ax0, cy, ax1 - 6 * scale, cy, 2.6f * scale, rgb(200, 160, 110));
    image.fillPolygon({ax1 + 4 * scale, cy, ax1 - 7 * scale, cy - 6 * scale, ax1 - 7 * scale, cy + 6 * scale},
                      rgb(225, 232, 240));
    image.fillPolygon(
        {ax0 + 7 * scale, cy, ax0 - 1 * scale, cy - 6 * scale, ax0 - 5 * scale, cy - 6 * scale, ax0 + 1 * scale, cy},
        kGold);
    image.fillPolygon(
        {ax0 + 7 * scale, cy, ax0 - 1 * scale, cy + 6 * scale, ax0 - 5 * scale, cy + 6 * scale, ax0 + 1 * scale, cy},
        kGold);
}

void drawStaff(Image& image, float cx, float cy, float scale)
{
    // A staff crowned with a glowing crystal and a sign of healing.
    image.line(cx + 8 * scale, cy + 25 * scale, cx - 4 * scale, cy - 12 * scale, 4.0f * scale, rgb(150, 100, 55));
    // This disc serves just as the source of the halo and is not drawn itself; the crystal below
    // takes its place. The blur is cut to a whole number: scale 0.95 gives 2 and scale 1.45 gives
    // 4.
    Image light(image.width, image.height);
    light.fillCircle(cx - 6 * scale, cy - 18 * scale, 9 * scale, rgb(140, 240, 255));
    glow(image, light, 0, 0, static_cast<int>(3 * scale), rgb(120, 230, 255), 1.2f);
    image.fillPolygon({cx - 6 * scale, cy - 29 * scale, cx + 1 * scale, cy - 18 * scale, cx - 6 * scale, cy - 8 * scale,
                       cx - 13 * scale, cy - 18 * scale},
                      rgb(200, 250, 255));
    image.ring(cx - 6 * scale, cy - 16 * scale, 7.5f * scale, 2.0f * scale, kGold);
    float px = cx + 13 * scale;
    float py = cy + 2 * scale;
    image.fillRect(px - 8 * scale, py - 2.8f * scale, px + 8 * scale, py + 2.8f * scale, rgb(120, 235, 130));
    image.fillRect(px - 2.8f * scale, py - 8 * scale, px + 2.8f * scale, py + 8 * scale, rgb(120, 235, 130));
}

void drawHammer(Image& image, float cx, float cy, float scale)
{
    // The negative angle leans the head to the left. Handle, head, face and bands are set out
    // upright and must all turn about (cx, cy) by this angle to stay together.
    float angle = -0.45f;
    std::vector<float> handle{cx - 3 * scale, cy - 12 * scale, cx + 3 * scale, cy - 12 * scale,
                              cx + 3 * scale, cy + 26 * scale, cx - 3 * scale, cy + 26 * scale};
    image.fillPolygon(rotated(handle, cx, cy, angle), rgb(140, 95, 52));
    std::vector<float> head{cx - 17 * scale, cy - 26 * scale, cx + 17 * scale, cy - 26 * scale,
                            cx + 17 * scale, cy - 8 * scale,  cx - 17 * scale, cy - 8 * scale};
    image.fillPolygon(rotated(head, cx, cy, angle), rgb(120, 122, 134));
    std::vector<float> face{cx - 17 * scale, cy - 26 * scale, cx - 12 * scale, cy - 26 * scale,
                            cx - 12 * scale, cy - 8 * scale,  cx - 17 * scale, cy - 8 * scale};
    image.fillPolygon(rotated(face, cx, cy, angle), rgb(175, 178, 190));
    // The bands reach one unit past the head above and below, so they look wrapped around it.
    for (float band : {-5.0f, 5.0f}) {
        std::vector<float> strip{
            cx + (band - 1.8f) * scale, cy - 27 * scale, cx + (band + 1.8f) * scale, cy - 27 * scale,
            cx + (band + 1.8f) * scale, cy - 7 * scale,  cx + (band - 1.8f) * scale, cy - 7 * scale};
        image.fillPolygon(rotated(strip, cx, cy, angle), kGold);
    }
}

void drawIcon(Image& image, CardKind kind, float cx, float cy, float scale)
{
    switch (kind) {
    case CardKind::swordsman:
        // The shield comes first so that the blade crosses over it. The hilt starts low and the
        // 0.55 radian turn carries the tip up to the right.
        drawShield(image, cx - 7 * scale, cy + 3 * scale, scale);
        drawSword(image, cx - 2 * scale, cy + 15 * scale, 30 * scale, 0.55f, scale);
        break;
    case CardKind::archer:
        drawBow(image, cx, cy, scale);
        break;
    case CardKind::cleric:
        drawStaff(image, cx, cy, scale);
        break;
    case CardKind::brute:
        drawHammer(image, cx, cy, scale);
        break;
    }
}

// Turns corner coordinates into the centre and half sizes that boxDistance takes: 1, 1, 249, 149
// becomes centre (125, 75) with half sizes 124 and 74. Callers fill with the distance itself, or
// take its absolute value minus a half width to get a line along the border.
float roundedBox(float px, float py, float x0, float y0, float x1, float y1, float radius)
{
    return boxDistance(px, py, (x0 + x1) * 0.5f, (y0 + y1) * 0.5f, (x1 - x0) * 0.5f, (y1 - y0) * 0.5f, radius);
}

void diamond(Image& image, float cx, float cy, float radius, const Colour& c)
{
    image.fillPolygon({cx, cy - radius, cx + radius * 0.7f, cy, cx, cy + radius, cx - radius * 0.7f, cy}, c);
}

// A faceted blue mana gem with the cost on it.
void drawGem(Image& image, float cx, float cy, int cost, const Font& bold)
{
    // Starting at an eighth of pi puts flat sides, not corners, at the top, bottom, left and right
    // of the octagon.
    std::vector<float> outer;
    for (int i = 0; i < 8; ++i) {
        float a = kPi / 8.0f + i * kPi / 4.0f;
        outer.push_back(cx + std::cos(a) * 18.0f);
        outer.push_back(cy + std::sin(a) * 18.0f);
    }
    Image layer(image.width, image.height);
    layer.fillPolygon(outer, rgb(30, 70, 190));
    // Lit facets: lighter towards the upper left.
    for (int i = 0; i < 8; ++i) {
        float a0 = kPi / 8.0f + i * kPi / 4.0f;
        float a1 = a0 + kPi / 4.0f;
        float mid = (a0 + a1) * 0.5f;
        // An angle of 3.9 radians points to the upper left, as y grows downwards. The facet
        // centred near 3.93 gets a light of about 1, and the one opposite, near 0.79, about 0.
        float light = 0.5f + 0.5f * std::cos(mid - 3.9f);
        layer.fillPolygon({cx, cy, cx + std::cos(a0) * 18.0f, cy + std::sin(a0) * 18.0f, cx + std::cos(a1) * 18.0f,
                           cy + std::sin(a1) * 18.0f},
                          mix(rgb(25, 55, 160), rgb(90, 160, 255), light));
    }
    // The smaller octagon covers the inner ends of the facets, leaving them as a bevel between
    // radius 11 and 18.
    std::vector<float> table;
    for (int i = 0; i < 8; ++i) {
        float a = kPi / 8.0f + i * kPi / 4.0f;
        table.push_back(cx + std::cos(a) * 11.0f);
        table.push_back(cy + std::sin(a) * 11.0f);
    }
    layer.fillPolygon(table, rgb(60, 120, 235));
    stamp(image, layer, 0, 0, 2.0f, kGold);
    image.ring(cx, cy, 19.5f, 1.2f, kGoldDark);
    std::string number = std::to_string(cost);
    // The number has a layer of its own so that the dark rim follows the digits and not the gem.
    Image text(image.width, image.height);
    bold.drawCentred(text, number, cx, cy + 8.5f, 24, rgb(255, 255, 255));
    stamp(image, text, 0, 0, 2.0f, rgb(10, 20, 60));
}

}  // namespace

// Works from the back forwards: body, emblems, border lines, then the middle panel, which hides
// whatever of these lies under it, and last the gem, icon, name and pips. The pips are centred on
// the column 11 pixels apart, so a cost of 3 puts them at -11, 0 and 11, and a cost of 0 draws
// none.
Image makeCard(CardKind kind, int cost, const std::string& name, const Font& bold)
{
    const int width = 250;
    const int height = 150;
    // Middle of the panel, which runs from 88.5 to 156.5; the gem, icon, name and pips are all
    // centred on it.
    const float column = 122.5f;
    Image card(width, height);

    // The card body: dark slate with a faint mottling, rounded corners left transparent.
    card.paintShaded(
        0, 0, width, height, [](float px, float py) { return roundedBox(px, py, 1, 1, 249, 149, 12); },
        [](float px, float py) {
            float t = py / 150.0f;
            // The card spans 6.25 noise units across, far below the period of 64, so the mottling
            // does not repeat. The brightness factor stays within roughly 0.8 to 1.04.
            float n = fractalNoise(px / 40.0f, py / 40.0f, 64, 3, 0.5f, kPictureSeed);
            return scaled(mix(rgb(52, 48, 66), rgb(28, 26, 38), t), 0.92f + 0.12f * n);
        });
    // Large faint emblems of the kind on both sides, seen by whichever team's column shows that side.
    Image emblem(width, height);
    drawIcon(emblem, kind, 44.0f, 68.0f, 1.45f);
    drawIcon(emblem, kind, 204.0f, 68.0f, 1.45f);
    card.draw(emblem.tinted(rgb(236, 190, 84, 0.16f)), 0, 0);
    // Filigree: thin golden lines tracing the border.
    card.paint(
        0, 0, width, height,
        [](float px, float py) { return std::fabs(roundedBox(px, py, 3, 3, 247, 147, 10)) - 1.6f; }, kGold);
    card.paint(
        0, 0, width, height, [](float px, float py) { return std::fabs(roundedBox(px, py, 8, 8, 242, 142, 6)) - 0.6f; },
        rgb(236, 190, 84, 0.6f));
    for (float x : {20.0f, 230.0f}) {
        diamond(card, x, 20.0f, 6.0f, kGold);
        diamond(card, x, 130.0f, 6.0f, kGold);
    }

    // The column both teams see: a lighter panel with the gem, the icon and the name.
    card.paint(
        86, 5, 160, 145, [](float px, float py) { return roundedBox(px, py, 88.5f, 6, 156.5f, 144, 8); },
        rgb(70, 64, 88));
    // The painted area leaves a little room around the panel, since this line reaches 0.9 pixels
    // outside its border, to 87.6 on the left.
    card.paint(
        86, 5, 160, 145,
        [](float px, float py) { return std::fabs(roundedBox(px, py, 88.5f, 6, 156.5f, 144, 8)) - 0.9f; }, kGold);
    drawGem(card, column, 25.0f, cost, bold);

    Image icon(width, height);
    drawIcon(icon, kind, column, 69.0f, 0.95f);
    stamp(card, icon, 0, 0, 1.8f, kInk);

    // The name, squeezed a little if it would leave the column.
    int size = 13;
    // A name 80 pixels wide is condensed to 0.75, and one of 60 or less keeps its shape. The lower
    // bound of 1 avoids dividing by zero when the name has no width.
    float condense = std::min(1.0f, 60.0f / std::max(1.0f, bold.width(name, size)));
    Image label(width, height);
    bold.drawCentred(label, name, column, 112.0f, size, rgb(250, 240, 215), condense);
    stamp(card, label, 0, 0, 1.5f, kInk);

    // Below the part the next card covers: the cost again as pips.
    for (int i = 0; i < cost; ++i)
        diamond(card, column + (i - (cost - 1) * 0.5f) * 11.0f, 131.0f, 4.5f, rgb(90, 160, 255));
    return card;
}

Image makeWinPicture(bool redWins, const Font& bold, const Font& regular)
{
    const int width = 500;
    const int height = 300;
    Image picture(width, height);
    // The visible part on a 1280 by 720 window is x < 465 and y > 39; its middle is about (232, 170).
    const float centreX = 232.0f;
    const float centreY = 168.0f;
    Colour team = redWins ? rgb(235, 50, 40) : rgb(50, 120, 255);
    Colour teamLight = redWins ? rgb(255, 200, 150) : rgb(190, 225, 255);

    // A translucent dark band across the window, fading at its upper and lower edges.
    for (int y = 0; y < height; ++y) {
        // The band is at its full 0.72 up to 48 rows from the middle and gone at 62; at 55 rows it
        // is half that, 0.36.
        float d = std::fabs(y - centreY);
        float alpha = 0.72f * std::clamp((62.0f - d) / 14.0f, 0.0f, 1.0f);
        // These pixels are overwritten, not blended, so the band has to come before everything
        // else in the picture.
        for (int x = 0; x < width; ++x)
            picture.at(x, y) = Colour{0.04f, 0.03f, 0.05f, alpha};
    }
    for (float edge : {centreY - 52.0f, centreY + 52.0f}) {
        picture.fillRect(0, edge - 1.2f, width, edge + 1.2f, redWins ? kGold : rgb(235, 242, 255));
    }
    // Side ornaments: gold stars for red, white chevrons for blue, so the message does not rest on colour alone.
    for (float side : {-1.0f, 1.0f}) {
        float x = centreX + side * 190.0f;
        if (redWins) {
            std::vector<float> star;
            for (int i = 0; i < 10; ++i) {
                // Ten points alternate between the outer and inner radius, starting straight up,
                // which gives five tips.
                float a = -kPi / 2 + i * kPi / 5;
                float r = i % 2 == 0 ? 17.0f : 7.0f;
                star.push_back(x + std::cos(a) * r);
                star.push_back(centreY - 6 + std::sin(a) * r);
            }
            picture.fillPolygon(star, kGold);
        } else {
            // Three downward chevrons 12 rows apart. Together they span from 26 rows above centreY
            // to 14 below, so their middle lies 6 above it, level with the centre of the star.
            for (int k = 0; k < 3; ++k) {
                float y = centreY - 20 + k * 12.0f;
                picture.fillPolygon({x - 16, y - 6, x, y + 4, x + 16, y - 6, x + 16, y, x, y + 10, x - 16, y},
                                    rgb(240, 245, 255));
            }
        }
    }

    std::string message = redWins ? "RED WINS" : "BLUE WINS";
    int size = 62;
    // Shrinks the message until it is at most 330 pixels wide, which ends it 165 from the centre,
    // short of the ornaments that begin about 174 out. The search stops at size 30 even if the
    // text is still wider.
    while (bold.width(message, size) > 330.0f && size > 30)
        --size;
    Image text(width, height);
    bold.drawCentred(text, message, centreX, centreY + 16.0f, size, teamLight);
    // The halo goes under the rimmed text; the other way round it would wash over the letters.
    glow(picture, text, 0, 0, 7, team, 1.6f);
    stamp(picture, text, 0, 0, 2.5f, rgb(20, 10, 10));

    std::string line = redWins ? "the blue ancient has fallen" : "the red ancient has fallen";
    Image small(width, height);
    regular.drawCentred(small, line, centreX, centreY + 40.0f, 14, rgb(235, 230, 220));
    stamp(picture, small, 0, 0, 1.2f, rgb(0, 0, 0));
    return picture;
}

Image makeBanner(const Font& bold)
{
    const int width = 512;
    const int height = 80;
    Image banner(width, height);
    // A translucent band with pointed ends.
    std::vector<float> band{20, 14, 492, 14, 510, 40, 492, 66, 20, 66, 2, 40};
    banner.fillPolygon(band, rgb(14, 12, 22, 0.62f));
    // The rim lies just inside the band: the left point moves from x = 2 to 9.6, while the top
    // edge moves by less than a pixel.
    std::vector<float> rim = scaledAbout(band, 256, 40, 0.97f);
    // The remainder closes the outline: for the last point, at index 10 of 12 values, the next one
    // is at 0 and 1.
    for (size_t i = 0; i < rim.size(); i += 2)
        banner.line(rim[i], rim[i + 1], rim[(i + 2) % rim.size()], rim[(i + 3) % rim.size()], 1.6f, kGold);
    banner.line(60, 22, 452, 22, 0.8f, rgb(236, 190, 84, 0.5f));
    banner.line(60, 58, 452, 58, 0.8f, rgb(236, 190, 84, 0.5f));
    // Crystal emblems at both ends.
    for (float x : {44.0f, 468.0f}) {
        // A fresh layer for each crystal keeps the first one from getting its halo and rim a
        // second time.
        Image crystal(width, height);
        crystal.fillPolygon({x, 22, x + 9, 40, x, 58, x - 9, 40}, rgb(130, 225, 255));
        crystal.fillPolygon({x, 22, x + 9, 40, x, 40}, rgb(210, 250, 255));
        glow(banner, crystal, 0, 0, 4, rgb(90, 200, 255), 1.0f);
        stamp(banner, crystal, 0, 0, 1.2f, kInk);
    }
    std::string title = "KELVOSHARD";
    Image text(width, height);
    // Wide letter spacing: each letter placed on its own.
    const int size = 34;
    float spacing = 5.0f;
    float total = 0.0f;
    for (char c : title)
        total += bold.width(std::string(1, c), size) + spacing;
    // The gap after the last letter does not count, otherwise the title would sit left of the
    // middle: ten letters have nine gaps, 45 pixels.
    total -= spacing;
    float x = 256.0f - total * 0.5f;
    for (char c : title) {
        std::string letter(1, c);
        bold.draw(text, letter, x, 52.0f, size, rgb(250, 236, 190));
        // The advance must match the sum above, with the same size and spacing, for the title to
        // stay centred.
        x += bold.width(letter, size) + spacing;
    }
    glow(banner, text, 0, 0, 4, rgb(236, 170, 60), 0.9f);
    stamp(banner, text, 0, 0, 2.0f, rgb(30, 18, 8));
    return banner;
}

Image makeFrame()
{
    const int width = 1024;
    const int height = 24;
    Image frame(width, height);
    for (int y = 0; y < height; ++y) {
        // Darker towards the bottom edge of the screen.
        float alpha = 0.35f + 0.3f * y / static_cast<float>(height);
        // Overwrites whole rows, so the lines and diamonds have to follow. The alpha runs from
        // 0.35 in the top row to about 0.64 in the last.
        for (int x = 0; x < width; ++x)
            frame.at(x, y) = Colour{0.05f, 0.04f, 0.07f, alpha};
    }
    frame.fillRect(0, 3, width, 5, kGold);
    frame.fillRect(0, 7, width, 8, rgb(236, 190, 84, 0.5f));
    // Thirty-two diamonds at a spacing of 32 fill the 1024 pixels, from x = 16 to 1008, with the
    // same half step left at both ends. Every fourth is crystal blue, beginning with the first.
    for (int i = 0; i < 32; ++i) {
        float x = 16.0f + i * 32.0f;
        diamond(frame, x, 15.0f, 5.0f, i % 4 == 0 ? rgb(130, 225, 255) : rgb(236, 190, 84, 0.85f));
    }
    return frame;
}
