#include "render/ModelLoader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>

#include <strings.h>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "base/DataPath.h"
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
const char plyElementWord[] = "element";
const char plyPropertyWord[] = "property";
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

// True when the header word at `at` is `word` followed by what Assimp takes as the end of a word.
bool isPlyWord(const char* at, const char* end, const char* word)
{
    const std::size_t length = std::strlen(word);
    if (static_cast<std::size_t>(end - at) < length || std::strncmp(at, word, length) != 0)
        return false;
    const char* after = at + length;
    return after == end || std::strchr(plyTokenEnds, *after) != nullptr;
}

// The count of an "element NAME COUNT" line, read as Assimp reads it (the digits after the name), saturated at the
// largest value; 0 when no digit follows.
std::uint64_t plyElementCount(const char* at, const char* end)
{
    auto skipBlanks = [end](const char* from) {
        while (from < end && (*from == ' ' || *from == '\t'))
            ++from;
        return from;
    };
    at = skipBlanks(at + sizeof(plyElementWord) - 1);
    while (at < end && std::strchr(plyTokenEnds, *at) == nullptr)
        ++at;
    at = skipBlanks(at);
    const std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t count = 0;
    for (; at < end && *at >= '0' && *at <= '9'; ++at) {
        const std::uint64_t digit = static_cast<std::uint64_t>(*at - '0');
        count = count > (largest - digit) / 10 ? largest : count * 10 + digit;
    }
    return count;
}

// a + b and a * b, held at the largest value instead of wrapping.
std::uint64_t saturatedSum(std::uint64_t a, std::uint64_t b)
{
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::uint64_t saturatedProduct(std::uint64_t a, std::uint64_t b)
{
    return b != 0 && a > std::numeric_limits<std::uint64_t>::max() / b ? std::numeric_limits<std::uint64_t>::max()
                                                                       : a * b;
}

// Assimp reads a PLY header line by line until its "end_header" line and never stops when there is none, and it
// reads as many items as the header claims, however few bytes the file holds, for minutes. Such files are refused
// before Assimp sees them: in every PLY encoding each property of each item takes at least one byte after the
// header (a list at least its count).
bool plyHeaderUnreadable(const char* data, std::size_t size)
{
    if (!startsLikePly(data, size))
        return false;
    const char* const end = data + size;
    std::uint64_t neededBytes = 0;
    std::uint64_t items = 0;
    std::uint64_t properties = 0;
    // Adds the bytes the element being read needs at least; an element without properties still counts its items.
    auto closeElement = [&neededBytes, &items, &properties]() {
        neededBytes = saturatedSum(neededBytes, saturatedProduct(items, std::max<std::uint64_t>(properties, 1)));
        items = 0;
        properties = 0;
    };
    const char* line = data;
    while (line < end) {
        const char* at = line;
        while (at < end && (*at == ' ' || *at == '\t'))
            ++at;
        const void* lineEnd = std::memchr(line, '\n', static_cast<std::size_t>(end - line));
        line = lineEnd != nullptr ? static_cast<const char*>(lineEnd) + 1 : end;
        // Assimp takes the header's lines one line break at a time, so a last "end_header" without one never ends it.
        if (isPlyWord(at, end, plyHeaderEnd)) {
            closeElement();
            const char* dataStart = at + sizeof(plyHeaderEnd) - 1;
            return lineEnd == nullptr || neededBytes > static_cast<std::uint64_t>(end - dataStart);
        }
        if (isPlyWord(at, end, plyElementWord)) {
            closeElement();
            items = plyElementCount(at, end);
        } else if (isPlyWord(at, end, plyPropertyWord)) {
            ++properties;
        }
    }
    return true;
}

// The same for a file; only a file that starts like a PLY file is read in whole.
bool plyFileUnreadable(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    char magic[3] = {};
    if (!file.read(magic, sizeof(magic)) || !startsLikePly(magic, sizeof(magic)))
        return false;
    const std::string text = std::string(magic, sizeof(magic)) +
        std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return plyHeaderUnreadable(text.data(), text.size());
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
    if (plyFileUnreadable(file))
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
    if (data != nullptr && plyHeaderUnreadable(static_cast<const char*>(data), size))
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
    return makeModel(triangles);
}

Model* makeModel(const ModelTriangles& triangles)
{
    VertexBuffer* positionBuffer = new VertexBuffer(GL_ARRAY_BUFFER, triangles.positions, GL_STATIC_DRAW);
    VertexBuffer* texcoordBuffer = new VertexBuffer(triangles.texcoords, GL_STATIC_DRAW);
    VertexBuffer* normalBuffer = new VertexBuffer(GL_ARRAY_BUFFER, triangles.normals, GL_STATIC_DRAW);
    return new Model(positionBuffer, texcoordBuffer, normalBuffer);
}
