#include "tools/datagen/Icon.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Everything is laid out in units of a 1024 by 1024 design and drawn on a canvas of twice the largest size.
const float kCanvas = 512.0f;
const float unit = kCanvas / 1024.0f;
const Colour kGold = rgb(236, 190, 84);
const Colour kInk = rgb(16, 12, 10);
const Colour kRed = rgb(190, 38, 34);
const Colour kBlue = rgb(36, 84, 200);

// Signed distance to a rounded square, negative inside.
float badgeDistance(float px, float py, float inset, float rounding)
{
    return boxDistance(px, py, kCanvas * 0.5f, kCanvas * 0.5f, kCanvas * 0.5f - inset, kCanvas * 0.5f - inset, rounding);
}

// The badge: red in the upper left, blue in the lower right, split along the diagonal, darker towards the rim.
Colour badgeShade(float px, float py)
{
    // A sharp split, a few design units wide.
    const float side = (px + py) / kCanvas - 1.0f;
    const float blend = std::clamp(side * 40.0f + 0.5f, 0.0f, 1.0f);
    const float fromCentre = std::hypot(px - kCanvas * 0.5f, py - kCanvas * 0.5f) / (kCanvas * 0.7f);
    return scaled(mix(kRed, kBlue, blend), 1.0f - 0.45f * fromCentre);
}

// The crystal: a tall diamond whose left facets catch the light, with a soft glow around it.
void drawCrystal(Image& icon)
{
    const float cx = kCanvas * 0.5f;
    const float top = 150.0f * unit;
    const float bottom = 874.0f * unit;
    const float middle = 430.0f * unit;
    const float half = 190.0f * unit;
    const float facet = 60.0f * unit;
    Image crystal(icon.width, icon.height);
    crystal.fillPolygon({cx, top, cx + half, middle, cx, bottom, cx - half, middle}, rgb(120, 215, 250));
    crystal.fillPolygon({cx, top, cx, bottom, cx - half, middle}, rgb(185, 240, 255));
    crystal.fillPolygon({cx, top, cx + half, middle, cx, middle + facet}, rgb(150, 228, 255));
    crystal.fillPolygon({cx, top, cx - half, middle, cx, middle + facet}, rgb(225, 252, 255));

    Image halo =
        crystal.dilatedAlpha(30.0f * unit).blurredAlpha(static_cast<int>(40.0f * unit)).tinted(rgb(140, 230, 255));
    icon.draw(halo, 0, 0);
    icon.draw(crystal.dilatedAlpha(14.0f * unit).tinted(kInk), 0, 0);
    icon.draw(crystal, 0, 0);
    // Facet edges.
    icon.line(cx, top, cx, bottom, 5.0f * unit, rgb(90, 170, 210, 0.8f));
    icon.line(cx - half, middle, cx, middle + facet, 5.0f * unit, rgb(90, 170, 210, 0.8f));
    icon.line(cx + half, middle, cx, middle + facet, 5.0f * unit, rgb(90, 170, 210, 0.8f));
}

}  // namespace

Image makeIcon()
{
    const int full = static_cast<int>(kCanvas);
    Image icon(full, full);
    const float rounding = 190.0f * unit;
    icon.paint(
        0, 0, kCanvas, kCanvas, [rounding](float px, float py) { return badgeDistance(px, py, 40.0f * unit, rounding); },
        kInk);
    icon.paintShaded(
        0, 0, kCanvas, kCanvas,
        [rounding](float px, float py) { return badgeDistance(px, py, 58.0f * unit, rounding - 18.0f * unit); },
        badgeShade);
    icon.paint(
        0, 0, kCanvas, kCanvas,
        [rounding](float px, float py) {
            return std::fabs(badgeDistance(px, py, 86.0f * unit, rounding - 46.0f * unit)) - 9.0f * unit;
        },
        kGold);
    drawCrystal(icon);
    return icon;
}
