/*
 * Draws generated meshes and terrain through the software Preview and saves the result as
 * pictures. Both entry points aim the camera first, then draw, then outline, because the outline
 * reads the depth left by everything drawn before it. The overview puts terrain and props into one
 * Preview so that they hide each other, while the sheet gives each item its own Preview and copies
 * it into a grid cell.
 */
#include "tools/datagen/Showcase.h"

#include <algorithm>
#include <cmath>

#include "game/DesignFacts.h"
#include "tools/datagen/Preview.h"
#include "tools/datagen/Terrain.h"

namespace {

Colour textured(const Image* texture, glm::vec2 uv)
{
    if (texture == nullptr)
        return rgb(200, 200, 200);
    // Nearest sampling with repeat, as the game samples; v = 0 is the picture's bottom row.
    float u = uv.x - std::floor(uv.x);
    // Subtracting the floor also wraps negatives: -0.25 becomes 0.75.
    float v = uv.y - std::floor(uv.y);
    int x = std::clamp(static_cast<int>(u * texture->width), 0, texture->width - 1);
    // At v = 0 the product equals the height, one past the last row, so the clamp is needed: 256
    // becomes 255.
    int y = std::clamp(static_cast<int>((1.0f - v) * texture->height), 0, texture->height - 1);
    return texture->at(x, y);
}

// The item's picture must outlive this call, since the shading callback holds only a pointer to
// it.
void drawItem(Preview& preview, const ShowcaseItem& item)
{
    for (const auto& part : item.parts) {
        const Image* texture = item.texture;
        preview.draw(part.first.previewTriangles(part.second), [texture](const Fragment& f) {
            Colour c = textured(texture, f.uv);
            return scaled(c, 0.25f + 0.75f * celLight(f.normal));
        });
    }
}

}  // namespace

void renderOverview(const Terrain& terrain, const std::vector<ShowcaseItem>& props, const std::string& path)
{
    // The overview jump, 45 degrees, aspect 4/3 stretched over a 16:9 window.
    Preview preview(960, 540, rgb(150, 190, 230));
    glm::vec3 eye = design::overviewEye;
    glm::vec3 direction(std::cos(design::overviewPitch), std::sin(design::overviewPitch), 0.0f);
    // Passing 4/3 for a 16:9 picture widens everything by a third.
    preview.lookAt(eye, eye + direction, 45.0f, 4.0f / 3.0f);
    preview.draw(terrain.triangles(1), [](const Fragment& f) {
        // Slope is 0 on flat ground; rock starts at 0.25 and is complete at 0.45, so a normal.y of
        // 0.65 gives an even mix.
        float slope = 1.0f - f.normal.y;
        Colour grass = mix(rgb(80, 130, 55), rgb(130, 150, 80), std::clamp(f.position.y / 12.0f, 0.0f, 1.0f));
        Colour ground = mix(grass, rgb(125, 120, 112), std::clamp((slope - 0.25f) / 0.2f, 0.0f, 1.0f));
        float sun = std::max(0.0f, glm::dot(f.normal, glm::normalize(glm::vec3(30.0f, 40.0f, 30.0f))));
        return scaled(ground, 0.25f + sun);
    });
    for (const ShowcaseItem& item : props)
        drawItem(preview, item);
    preview.outline(0.0005f, rgb(0, 0, 0));
    preview.picture.save(path, 3);
}

void renderSheet(const std::vector<ShowcaseItem>& items, int columns, int cellSize, const std::string& path)
{
    // Rounds up so that a partly filled last row gets space: 7 items in 3 columns need 3 rows.
    // columns must be positive.
    int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
    Image sheet(columns * cellSize, rows * cellSize, rgb(90, 110, 90));
    for (size_t i = 0; i < items.size(); ++i) {
        // Inverted bounds, so the first vertex replaces both.
        glm::vec3 low(1e30f);
        glm::vec3 high(-1e30f);
        for (const auto& part : items[i].parts) {
            for (const PreviewVertex& v : part.first.previewTriangles(part.second)) {
                low = glm::min(low, v.position);
                high = glm::max(high, v.position);
            }
        }
        glm::vec3 centre = (low + high) * 0.5f;
        float extent = glm::length(high - low);
        Preview preview(cellSize, cellSize, rgb(150, 175, 150));
        glm::vec3 from = glm::normalize(glm::vec3(0.55f, 0.35f, 1.0f));
        // At 1.45 diagonals with a 40 degree view, the half-height seen at the centre is 1.45 *
        // tan 20° = 0.53 diagonals, just above the 0.5 the box can reach.
        preview.lookAt(centre + from * extent * 1.45f, centre, 40.0f);
        drawItem(preview, items[i]);
        preview.outline(0.0002f, rgb(0, 0, 0));
        // Cells fill row by row: item 5 in 3 columns of 200 pixels lands at (400, 200).
        sheet.draw(preview.picture, static_cast<int>(i % columns) * cellSize, static_cast<int>(i / columns) * cellSize);
    }
    sheet.save(path, 3);
}
