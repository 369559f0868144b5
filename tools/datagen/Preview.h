#pragma once

#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "tools/datagen/Image.h"

// What the shading callback of the preview renderer gets for one pixel.
struct Fragment {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
};

struct PreviewVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
};

// A tiny software renderer for looking at generated models and ground without a GPU:
// z-buffered triangles, a shading callback, and a cel outline from depth edges.
class Preview {
public:
    Preview(int width, int height, Colour background);

    Image picture;
    glm::mat4 viewProjection{1.0f};

    // aspect 0 uses the picture's own width / height.
    void lookAt(glm::vec3 eye, glm::vec3 target, float fieldOfViewDegrees, float aspect = 0.0f);
    // Every three vertices form a triangle; back faces are skipped when cullBack is set.
    void draw(const std::vector<PreviewVertex>& triangles, const std::function<Colour(const Fragment&)>& shade,
              bool cullBack = true);
    // Darkens pixels where the depth jumps, as the game's outline pass does around silhouettes.
    void outline(float threshold, const Colour& ink);

private:
    std::vector<float> depth;
    std::vector<bool> covered;
};

// Cel-style banded light of a normal under the game's sun (from (30, 40, 30)).
float celLight(const glm::vec3& normal);
