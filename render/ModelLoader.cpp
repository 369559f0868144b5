#include "render/ModelLoader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <system_error>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "base/DataPath.h"
#include "render/ImportBudget.h"
#include "render/Model.h"
#include "render/ModelHeaderCheck.h"
#include "render/ModelPrefetch.h"
#include "render/VertexBuffer.h"

namespace {

// Assimp's own steps assert on broken structures, which ends the whole process (an OFF header that promises more
// faces than the file holds stops it inside triangulation). So a file is read with validation alone, checked for
// what validation lets through, and only then given the steps the game's meshes need.
const unsigned int readFlags = aiProcess_ValidateDataStructure;
const unsigned int meshSteps =
    aiProcess_CalcTangentSpace | aiProcess_JoinIdenticalVertices | aiProcess_Triangulate | aiProcess_SortByPType;
// Meshes this small are markers and helpers of the modelling tool, not geometry of the model.
const unsigned int smallestMeshFaces = 3;
const glm::vec3 kMissingNormal(1.0f, 1.0f, 1.0f);
const glm::vec2 kMissingTexcoord(0.0f, 0.0f);
// The most bytes an import may ask for, all its requests added up: enough for every shipped model many times over,
// and for a larger file, a fixed number of bytes for each of its own.
const std::size_t kImportBudgetBytes = std::size_t(64) << 20;
const std::size_t kImportBudgetPerFileByte = 256;

bool isReadableTriangle(const aiFace& face, unsigned int vertexCount)
{
    if (face.mNumIndices != 3)
        return false;
    for (unsigned int k = 0; k < 3; ++k) {
        if (face.mIndices[k] >= vertexCount)
            return false;
    }
    return true;
}

// The budget of importing a file of `fileSize` bytes.
std::size_t importBudgetFor(std::uintmax_t fileSize)
{
    const std::uintmax_t scaled = fileSize > std::numeric_limits<std::size_t>::max() / kImportBudgetPerFileByte
        ? std::numeric_limits<std::size_t>::max()
        : fileSize * kImportBudgetPerFileByte;
    return std::max<std::size_t>(kImportBudgetBytes, static_cast<std::size_t>(scaled));
}

// Validation lets faces without corners through (a PLY face list cut short), and triangulation asserts on them.
bool everyFaceHasCorners(const aiScene* scene)
{
    for (unsigned int m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[m];
        for (unsigned int f = 0; mesh != nullptr && f < mesh->mNumFaces; ++f) {
            if (mesh->mFaces[f].mNumIndices == 0)
                return false;
        }
    }
    return true;
}

// The scene of a validated read after the game's mesh steps; null when the read failed or is unsound.
const aiScene* withMeshSteps(Assimp::Importer& importer, const aiScene* scene)
{
    if (scene == nullptr || !everyFaceHasCorners(scene))
        return nullptr;
    return importer.ApplyPostProcessing(meshSteps);
}

// The triangles of every mesh of an imported scene; false for no scene.
bool collectTriangles(const aiScene* scene, ModelTriangles& triangles)
{
    triangles = ModelTriangles();
    if (scene == nullptr)
        return false;
    for (unsigned int m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[m];
        if (mesh == nullptr || mesh->mNumFaces <= smallestMeshFaces)
            continue;
        bool meshHasNormals = mesh->mNormals != nullptr && mesh->mNumVertices > 0;
        const aiVector3D* uvs = mesh->mTextureCoords[0];
        for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace& face = mesh->mFaces[f];
            // Points and lines have no surface to draw.
            if (!isReadableTriangle(face, mesh->mNumVertices))
                continue;
            for (unsigned int k = 0; k < 3; ++k) {
                unsigned int i = face.mIndices[k];
                const aiVector3D& v = mesh->mVertices[i];
                triangles.positions.emplace_back(v.x, v.y, v.z);
                triangles.texcoords.push_back(uvs != nullptr ? glm::vec2(uvs[i].x, uvs[i].y) : kMissingTexcoord);
                if (meshHasNormals) {
                    const aiVector3D& n = mesh->mNormals[i];
                    triangles.normals.emplace_back(n.x, n.y, n.z);
                } else {
                    triangles.normals.push_back(kMissingNormal);
                }
            }
        }
    }
    return true;
}

}  // namespace

bool readModelFile(const std::string& path, ModelTriangles& triangles)
{
    bool readable = false;
    if (ModelPrefetch::take(path, readable, triangles))
        return readable;
    ModelPrefetch::finish();
    return importModelFile(path, triangles);
}

bool importModelFile(const std::string& path, ModelTriangles& triangles)
{
    const std::string file = nativePath(path);
    if (ModelHeaderCheck::refusesFile(file))
        return collectTriangles(nullptr, triangles);
    std::error_code sizeUnknown;
    const std::uintmax_t fileSize = std::filesystem::file_size(file, sizeUnknown);
    // A file that makes the import go past its budget, or run out of memory, is one it cannot read.
    try {
        ImportBudget budget(importBudgetFor(sizeUnknown ? 0 : fileSize));
        Assimp::Importer importer;
        return collectTriangles(withMeshSteps(importer, importer.ReadFile(file, readFlags)), triangles);
    } catch (const std::bad_alloc&) {
        return collectTriangles(nullptr, triangles);
    }
}

bool readModelMemory(const void* data, std::size_t size, const char* formatHint, ModelTriangles& triangles)
{
    if (ModelHeaderCheck::refuses(static_cast<const char*>(data), size, formatHint != nullptr ? formatHint : ""))
        return collectTriangles(nullptr, triangles);
    // A file that makes the import go past its budget, or run out of memory, is one it cannot read.
    try {
        ImportBudget budget(importBudgetFor(size));
        Assimp::Importer importer;
        return collectTriangles(withMeshSteps(importer, importer.ReadFileFromMemory(data, size, readFlags, formatHint)),
                                triangles);
    } catch (const std::bad_alloc&) {
        return collectTriangles(nullptr, triangles);
    }
}

Model* loadModel(std::string path)
{
    ModelTriangles triangles;
    // A file that cannot be read still gives a model, one that draws nothing.
    if (!readModelFile(path, triangles))
        std::fputs("Couldn't load model ", stdout);
    return makeModel(triangles);
}

Model* makeModel(const ModelTriangles& triangles)
{
    VertexBuffer* positionBuffer = new VertexBuffer(GL_ARRAY_BUFFER, triangles.positions, GL_STATIC_DRAW);
    VertexBuffer* texcoordBuffer = new VertexBuffer(triangles.texcoords, GL_STATIC_DRAW);
    VertexBuffer* normalBuffer = new VertexBuffer(GL_ARRAY_BUFFER, triangles.normals, GL_STATIC_DRAW);
    return new Model(positionBuffer, texcoordBuffer, normalBuffer);
}
