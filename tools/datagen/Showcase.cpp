#include "tools/datagen/Showcase.h"

#include <algorithm>
#include <cmath>

#include "tools/datagen/Preview.h"
#include "tools/datagen/Terrain.h"

void renderOverview(const Terrain& terrain, const std::string& path)
{
    // The overview jump: eye (21, 38, 44), looking along +x and down 0.488 rad, 45 degrees, aspect 4/3
    // stretched over a 16:9 window.
    Preview preview(640, 360, rgb(150, 190, 230));
    glm::vec3 eye(21.0f, 38.0f, 44.0f);
    glm::vec3 direction(std::cos(-0.488f), std::sin(-0.488f), 0.0f);
    preview.lookAt(eye, eye + direction, 45.0f, 4.0f / 3.0f);
    preview.draw(terrain.triangles(1), [](const Fragment& f) {
        float slope = 1.0f - f.normal.y;
        Colour grass = mix(rgb(80, 130, 55), rgb(130, 150, 80), std::clamp(f.position.y / 12.0f, 0.0f, 1.0f));
        Colour ground = mix(grass, rgb(125, 120, 112), std::clamp((slope - 0.25f) / 0.2f, 0.0f, 1.0f));
        float sun = std::max(0.0f, glm::dot(f.normal, glm::normalize(glm::vec3(30.0f, 40.0f, 30.0f))));
        return scaled(ground, 0.25f + sun);
    });
    preview.picture.save(path, 3);
}
