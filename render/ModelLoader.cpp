#include "render/ModelLoader.h"

#include <cstdio>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <glm/glm.hpp>

#include "app/DataPath.h"
#include "render/Model.h"
#include "render/VertexBuffer.h"

namespace {

const unsigned int importFlags =
    aiProcess_CalcTangentSpace | aiProcess_JoinIdenticalVertices | aiProcess_Triangulate | aiProcess_SortByPType;
// Meshes this small are markers and helpers of the modelling tool, not geometry of the model.
const unsigned int smallestMeshFaces = 3;
const glm::vec3 missingNormal(1.0f, 1.0f, 1.0f);
const glm::vec2 missingTexcoord(0.0f, 0.0f);

Model* buildModel(const std::vector<glm::vec3>& positions, const std::vector<glm::vec2>& texcoords,
                  const std::vector<glm::vec3>& normals)
{
    VertexBuffer* positionBuffer = new VertexBuffer(GL_ARRAY_BUFFER, positions, GL_STATIC_DRAW);
    VertexBuffer* texcoordBuffer = new VertexBuffer(texcoords, GL_STATIC_DRAW);
    VertexBuffer* normalBuffer = new VertexBuffer(GL_ARRAY_BUFFER, normals, GL_STATIC_DRAW);
    return new Model(positionBuffer, texcoordBuffer, normalBuffer);
}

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

}  // namespace

Model* loadModel(std::string path)
{
    std::vector<glm::vec3> positions;
    std::vector<glm::vec2> texcoords;
    std::vector<glm::vec3> normals;

    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(nativePath(path), importFlags);
    // A file that cannot be read still gives a model, one that draws nothing.
    if (scene == nullptr) {
        std::fputs("Couldn't load model ", stdout);
        return buildModel(positions, texcoords, normals);
    }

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
                positions.emplace_back(v.x, v.y, v.z);
                texcoords.push_back(uvs != nullptr ? glm::vec2(uvs[i].x, uvs[i].y) : missingTexcoord);
                if (meshHasNormals) {
                    const aiVector3D& n = mesh->mNormals[i];
                    normals.emplace_back(n.x, n.y, n.z);
                } else {
                    normals.push_back(missingNormal);
                }
            }
        }
    }

    return buildModel(positions, texcoords, normals);
}
