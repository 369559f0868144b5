#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <glm/glm.hpp>

class Model;

// The triangles of a model file as separate corners: three entries in each list per triangle.
struct ModelTriangles {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec2> texcoords;
    std::vector<glm::vec3> normals;
};

// Reads every mesh of a model file, without GL; meshes of 3 faces or fewer are skipped. False (and no triangles)
// when Assimp cannot read the file or finds its data inconsistent.
// Takes the file's triangles from a running prefetch when it holds them (see ModelPrefetch); otherwise imports the
// file once the prefetch's worker is done.
bool readModelFile(const std::string& path, ModelTriangles& triangles);
// The same, always importing the file itself.
bool importModelFile(const std::string& path, ModelTriangles& triangles);
// The same for a file held in memory; formatHint is the extension that names its format ("obj", "off", ...).
bool readModelMemory(const void* data, std::size_t size, const char* formatHint, ModelTriangles& triangles);

// A Model holding the triangles (the GL context current).
Model* makeModel(const ModelTriangles& triangles);
// Reads every mesh of a model file into one Model; meshes of 3 faces or fewer are skipped.
// A file that cannot be read prints "Couldn't load model " (no line break) and gives an empty Model.
Model* loadModel(std::string path);
