#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "tools/datagen/Image.h"
#include "tools/datagen/Mesh.h"

class Terrain;

// One figure of a preview sheet: meshes placed by their matrices, painted with one picture.
struct ShowcaseItem {
    std::vector<std::pair<Mesh, glm::mat4>> parts;
    const Image* texture = nullptr;
};

// Preview renders for looking at the generated data, written as PNG files.
void renderOverview(const Terrain& terrain, const std::vector<ShowcaseItem>& props, const std::string& path);
// A sheet of figures seen from the front-right and a little above, in the game's cel style.
void renderSheet(const std::vector<ShowcaseItem>& items, int columns, int cellSize, const std::string& path);
