/*
 * Draws triangles into a picture in software, with a depth test per pixel and a caller's function
 * for the colour. The camera has to be set before drawing, because each draw projects through the
 * stored matrix. Successive draws share the depth and coverage buffers, so meshes hide one another
 * whatever their order. The outline pass reads those buffers and belongs after the last draw,
 * since it changes the picture but not the depth.
 */
#include "tools/datagen/Preview.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

// The starting depth lies far beyond any projected one, so the first fragment at a pixel wins.
Preview::Preview(int width, int height, Colour background)
    : picture(width, height, background),
      depth(static_cast<size_t>(width) * height, 1e30f),
      covered(static_cast<size_t>(width) * height, false)
{}

void Preview::lookAt(glm::vec3 eye, glm::vec3 target, float fieldOfViewDegrees, float aspect)
{
    glm::mat4 view = glm::lookAt(eye, target, glm::vec3(0.0f, 1.0f, 0.0f));
    // An aspect of zero or less selects the picture's own ratio; another value suits a picture
    // that will be shown stretched.
    float ratio = aspect > 0.0f ? aspect : static_cast<float>(picture.width) / picture.height;
    glm::mat4 projection = glm::perspective(glm::radians(fieldOfViewDegrees), ratio, 0.1f, 400.0f);
    viewProjection = projection * view;
}

void Preview::draw(const std::vector<PreviewVertex>& triangles, const std::function<Colour(const Fragment&)>& shade,
                   bool cullBack)
{
    const int w = picture.width;
    const int h = picture.height;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        glm::vec4 clip[3] = {glm::vec4(1.0f), glm::vec4(1.0f), glm::vec4(1.0f)};
        glm::vec3 screen[3] = {glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f)};
        bool visible = true;
        for (int k = 0; k < 3; ++k) {
            clip[k] = viewProjection * glm::vec4(triangles[t + k].position, 1.0f);
            // One corner behind or very near the eye drops the whole triangle; nothing is clipped,
            // and the division by w stays well away from zero.
            if (clip[k].w < 0.1f)
                visible = false;
            else
                screen[k] = glm::vec3((clip[k].x / clip[k].w * 0.5f + 0.5f) * w,
                                      (0.5f - clip[k].y / clip[k].w * 0.5f) * h, clip[k].z / clip[k].w);
        }
        if (!visible)
            continue;
        // Twice the signed area. It divides the weights below, so triangles without area must be
        // skipped first.
        float area = (screen[1].x - screen[0].x) * (screen[2].y - screen[0].y) -
            (screen[2].x - screen[0].x) * (screen[1].y - screen[0].y);
        // Picture rows grow downwards, so counter-clockwise triangles have negative area here.
        if (area == 0.0f || (cullBack && area > 0.0f))
            continue;
        // Clamping to the picture leaves an empty loop for a triangle wholly off to one side.
        int x0 = std::max(0, static_cast<int>(std::floor(std::min({screen[0].x, screen[1].x, screen[2].x}))));
        int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max({screen[0].x, screen[1].x, screen[2].x}))));
        int y0 = std::max(0, static_cast<int>(std::floor(std::min({screen[0].y, screen[1].y, screen[2].y}))));
        int y1 = std::min(h - 1, static_cast<int>(std::ceil(std::max({screen[0].y, screen[1].y, screen[2].y}))));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                float px = x + 0.5f;
                float py = y + 0.5f;
                // Dividing by the signed area makes the weights positive inside for either
                // winding, so back faces also fill when they are not culled.
                float b0 = ((screen[1].x - px) * (screen[2].y - py) - (screen[2].x - px) * (screen[1].y - py)) / area;
                float b1 = ((screen[2].x - px) * (screen[0].y - py) - (screen[0].x - px) * (screen[2].y - py)) / area;
                float b2 = 1.0f - b0 - b1;
                if (b0 < 0.0f || b1 < 0.0f || b2 < 0.0f)
                    continue;
                // Depth after the division by w is linear on the screen, so the plain weights are
                // right here.
                float z = b0 * screen[0].z + b1 * screen[1].z + b2 * screen[2].z;
                size_t index = static_cast<size_t>(y) * w + x;
                if (z >= depth[index])
                    continue;
                // Perspective-correct weights.
                float p0 = b0 / clip[0].w;
                float p1 = b1 / clip[1].w;
                float p2 = b2 / clip[2].w;
                // Nearer corners count for more: halfway on screen between corners with w 1 and 3,
                // the shares 0.5 and 0.167 become 0.75 and 0.25.
                float sum = p0 + p1 + p2;
                p0 /= sum;
                p1 /= sum;
                p2 /= sum;
                Fragment f;
                f.position =
                    triangles[t].position * p0 + triangles[t + 1].position * p1 + triangles[t + 2].position * p2;
                f.normal = glm::normalize(triangles[t].normal * p0 + triangles[t + 1].normal * p1 +
                                          triangles[t + 2].normal * p2);
                f.uv = triangles[t].uv * p0 + triangles[t + 1].uv * p1 + triangles[t + 2].uv * p2;
                depth[index] = z;
                covered[index] = true;
                Colour c = shade(f);
                c.a = 1.0f;
                picture.at(x, y) = c;
            }
        }
    }
}

void Preview::outline(float threshold, const Colour& ink)
{
    const int w = picture.width;
    const int h = picture.height;
    std::vector<bool> edge(static_cast<size_t>(w) * h, false);
    // Leaving out the border pixels keeps all four neighbours inside the buffers.
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            size_t i = static_cast<size_t>(y) * w + x;
            if (!covered[i])
                continue;
            // The mark goes on the neighbour, so ink falls outside the nearer shape. The threshold
            // is in projected depth, not world units.
            for (size_t j : {i - 1, i + 1, i - w, i + w}) {
                // A neighbour that is background or much further away marks a silhouette.
                if (!covered[j] || (depth[j] - depth[i]) > threshold)
                    edge[j] = true;
            }
        }
    }
    for (size_t i = 0; i < edge.size(); ++i)
        if (edge[i])
            picture.pixels[i] = ink;
}

float celLight(const glm::vec3& normal)
{
    // An upward normal gives 40 / 58.3, about 0.69, and so the 0.8 step; one facing away is held
    // at 0 and gets 0.45. The normal must not have zero length.
    float amount = std::max(0.0f, glm::dot(glm::normalize(normal), glm::normalize(glm::vec3(30.0f, 40.0f, 30.0f))));
    if (amount > 0.75f)
        return 1.0f;
    if (amount > 0.4f)
        return 0.8f;
    if (amount > 0.1f)
        return 0.6f;
    return 0.45f;
}
