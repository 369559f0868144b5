#include "render/ModelLoader.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

#include <strings.h>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "app/DataPath.h"
#include "render/Model.h"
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
const glm::vec3 missingNormal(1.0f, 1.0f, 1.0f);
const glm::vec2 missingTexcoord(0.0f, 0.0f);
const char plyHeaderEnd[] = "end_header";
// What Assimp accepts right after a header word: a space, a tab, a line end or a form feed (strchr also finds the
// terminating zero, so a zero byte ends the word too, as it does for Assimp).
const char plyTokenEnds[] = " \t\r\n\f";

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

// Assimp takes a file for PLY when it starts with "ply" in any mix of cases ("plY" too).
bool startsLikePly(const char* data, std::size_t size)
{
    return size >= 3 && strncasecmp(data, "ply", 3) == 0;
}

// Assimp reads a PLY header line by line until its "end_header" line and never stops when there is none, so
// such a file is refused before Assimp sees it.
bool plyHeaderNeverEnds(const char* data, std::size_t size)
{
    if (!startsLikePly(data, size))
        return false;
    const char* const end = data + size;
    const std::size_t tokenLength = sizeof(plyHeaderEnd) - 1;
    const char* line = data;
    while (line < end) {
        const char* at = line;
        while (at < end && (*at == ' ' || *at == '\t'))
            ++at;
        if (static_cast<std::size_t>(end - at) >= tokenLength && std::strncmp(at, plyHeaderEnd, tokenLength) == 0) {
            const char* after = at + tokenLength;
            if (after == end || std::strchr(plyTokenEnds, *after) != nullptr)
                return false;
        }
        const void* lineEnd = std::memchr(line, '\n', static_cast<std::size_t>(end - line));
        line = lineEnd != nullptr ? static_cast<const char*>(lineEnd) + 1 : end;
    }
    return true;
}

// The same for a file; only a file that starts like a PLY file is read in whole.
bool plyFileHeaderNeverEnds(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    char magic[3] = {};
    if (!file.read(magic, sizeof(magic)) || !startsLikePly(magic, sizeof(magic)))
        return false;
    const std::string text = std::string(magic, sizeof(magic)) +
        std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return plyHeaderNeverEnds(text.data(), text.size());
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
                triangles.texcoords.push_back(uvs != nullptr ? glm::vec2(uvs[i].x, uvs[i].y) : missingTexcoord);
                if (meshHasNormals) {
                    const aiVector3D& n = mesh->mNormals[i];
                    triangles.normals.emplace_back(n.x, n.y, n.z);
                } else {
                    triangles.normals.push_back(missingNormal);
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
    if (plyFileHeaderNeverEnds(file))
        return collectTriangles(nullptr, triangles);
    // A file that makes the import run out of memory is one it cannot read.
    try {
        Assimp::Importer importer;
        return collectTriangles(withMeshSteps(importer, importer.ReadFile(file, readFlags)), triangles);
    } catch (const std::bad_alloc&) {
        return collectTriangles(nullptr, triangles);
    }
}

bool readModelMemory(const void* data, std::size_t size, const char* formatHint, ModelTriangles& triangles)
{
    if (data != nullptr && plyHeaderNeverEnds(static_cast<const char*>(data), size))
        return collectTriangles(nullptr, triangles);
    // A file that makes the import run out of memory is one it cannot read.
    try {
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
    VertexBuffer* positionBuffer = new VertexBuffer(GL_ARRAY_BUFFER, triangles.positions, GL_STATIC_DRAW);
    VertexBuffer* texcoordBuffer = new VertexBuffer(triangles.texcoords, GL_STATIC_DRAW);
    VertexBuffer* normalBuffer = new VertexBuffer(GL_ARRAY_BUFFER, triangles.normals, GL_STATIC_DRAW);
    return new Model(positionBuffer, texcoordBuffer, normalBuffer);
}
