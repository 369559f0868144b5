#include "render/ModelLoader.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <new>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "base/DataPath.h"
#include "render/ImportBudget.h"
#include "render/ImportLimits.h"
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

// The vertices of every mesh of a read scene together.
std::uint64_t vertexCount(const aiScene* scene)
{
    std::uint64_t vertices = 0;
    for (unsigned int m = 0; m < scene->mNumMeshes; ++m)
        vertices += scene->mMeshes[m] != nullptr ? scene->mMeshes[m]->mNumVertices : 0;
    return vertices;
}

// The scene of a validated read after the game's mesh steps; null when the read failed or is unsound, or when it
// holds more vertices than the limits allow (`passed` says so).
const aiScene* withMeshSteps(Assimp::Importer& importer, const aiScene* scene, const ImportLimits& limits,
                             ImportLimits::Passed& passed)
{
    if (scene == nullptr || !everyFaceHasCorners(scene))
        return nullptr;
    if (vertexCount(scene) > limits.mostVertices()) {
        passed = ImportLimits::Passed::Vertices;
        return nullptr;
    }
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

// An import held to its limits: `read` reads the file with the importer it is given. A file refused by its header, or
// foretold to make more vertices than it may, is not read at all; a read that goes past the limits, or runs out of
// memory, is one that cannot be read. When a limit refused it, limitPassed says which; otherwise it is empty.
template <typename Read>
bool importWithin(bool refusedByHeader, const ImportLimits& limits, Read read, ModelTriangles& triangles,
                  std::string& limitPassed)
{
    ImportLimits::Passed passed = ImportLimits::Passed::None;
    if (refusedByHeader)
        passed = ImportLimits::Passed::Header;
    else if (limits.foretoldVertices() > limits.mostVertices())
        passed = ImportLimits::Passed::Vertices;
    bool readable = false;
    if (passed == ImportLimits::Passed::None) {
        ImportBudget budget(limits.requestBytes());
        try {
            Assimp::Importer importer;
            readable = collectTriangles(withMeshSteps(importer, read(importer), limits, passed), triangles);
        } catch (const std::bad_alloc&) {
            readable = false;
        }
        if (!readable && budget.exceeded())
            passed = ImportLimits::Passed::Requests;
    }
    if (!readable)
        collectTriangles(nullptr, triangles);
    limitPassed = limits.describe(passed);
    return readable;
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
    std::string limitPassed;
    return importModelFileReporting(path, triangles, limitPassed);
}

bool importModelFileReporting(const std::string& path, ModelTriangles& triangles, std::string& limitPassed)
{
    const std::string file = nativePath(path);
    // The file is looked at whole before Assimp reads it, which may open the files it names as well.
    std::string bytes;
    {
        std::ifstream stream(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }
    const std::string extension = ModelHeaderCheck::extensionOf(file);
    const ImportLimits limits = ImportLimits::of(bytes.data(), bytes.size(), extension);
    const bool refused = ModelHeaderCheck::refuses(bytes.data(), bytes.size(), extension);
    std::string().swap(bytes);
    return importWithin(
        refused, limits,
        [&file](Assimp::Importer& importer) { return importer.ReadFile(file, readFlags); }, triangles, limitPassed);
}

bool readModelMemory(const void* data, std::size_t size, const char* formatHint, ModelTriangles& triangles)
{
    const char* bytes = static_cast<const char*>(data);
    const std::string hint = formatHint != nullptr ? formatHint : "";
    const std::string extension = ModelHeaderCheck::extensionOf("." + hint);
    const bool refused = ModelHeaderCheck::refuses(bytes, size, hint);
    std::string limitPassed;
    return importWithin(
        refused, ImportLimits::of(bytes, size, extension),
        [&](Assimp::Importer& importer) { return importer.ReadFileFromMemory(data, size, readFlags, formatHint); },
        triangles, limitPassed);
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
