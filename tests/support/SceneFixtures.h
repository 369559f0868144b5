#pragma once

// Small pictures, meshes and programs for the tests that draw: picture files written byte by byte or through
// DevIL, textures and models made in memory, and programs built from the shipped shader sources.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <GL/glew.h>
#include <IL/il.h>
#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "render/Model.h"
#include "render/ProgramBuilder.h"
#include "app/Renderer.h"
#include "render/Shaderprogram.h"
#include "render/SolidTexture.h"
#include "render/Texture.h"
#include "render/VertexBuffer.h"
#include "tests/support/PictureBytes.h"

namespace scene_fixtures {

// Saves a picture through DevIL (type from the extension); rows given bottom-first, as the game reads them.
inline bool savePicture(const std::string& path, int width, int height, ILenum format, ILenum type, const void* data)
{
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    const ILubyte channels = static_cast<ILubyte>(format == IL_LUMINANCE ? 1 : format == IL_RGB ? 3 : 4);
    ilTexImage(static_cast<ILuint>(width), static_cast<ILuint>(height), 1, channels, format, type,
               const_cast<void*>(data));
    ilEnable(IL_FILE_OVERWRITE);
    const bool saved = ilSaveImage(path.c_str()) == IL_TRUE;
    ilDeleteImages(1, &image);
    return saved;
}

// A depth texture in comparison mode that never shadows anything (every stored depth is the farthest).
inline Texture* openSkyShadowMap()
{
    const float farthest[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Texture* texture = new Texture();
    texture->id = Renderer::makeShadowDepthTexture(2, 2, farthest);
    return texture;
}

// A Model of the given triangles, each corner with texture coordinate (0, 0) and the given normals.
inline Model* triangleModel(const std::vector<glm::vec3>& corners, const std::vector<glm::vec3>& normals)
{
    std::vector<glm::vec2> texcoords(corners.size(), glm::vec2(0.0f));
    return new Model(new VertexBuffer(GL_ARRAY_BUFFER, corners, GL_STATIC_DRAW),
                     new VertexBuffer(texcoords, GL_STATIC_DRAW),
                     new VertexBuffer(GL_ARRAY_BUFFER, normals, GL_STATIC_DRAW));
}

// A smooth sphere of radius 1 about the origin, counter-clockwise seen from outside.
inline Model* sphereModel(int slices = 24, int stacks = 16)
{
    const float pi = 3.14159265f;
    auto point = [&](int stack, int slice) {
        const float theta = pi * static_cast<float>(stack) / static_cast<float>(stacks);
        const float phi = 2.0f * pi * static_cast<float>(slice) / static_cast<float>(slices);
        return glm::vec3(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
    };
    std::vector<glm::vec3> corners;
    for (int st = 0; st < stacks; ++st) {
        for (int sl = 0; sl < slices; ++sl) {
            const glm::vec3 a = point(st, sl), b = point(st + 1, sl), c = point(st + 1, sl + 1), d = point(st, sl + 1);
            for (const glm::vec3& p : {a, d, c, a, c, b})
                corners.push_back(p);
        }
    }
    return triangleModel(corners, corners);
}

inline std::string shaderFile(const std::string& name)
{
    return std::string(KELVO_SOURCE_DIR) + "/data/Shader/" + name;
}

// The program every screen picture is drawn with (layout pictures, cards, the win picture), from the shipped sources.
inline Shaderprogram* pictureProgram()
{
    return makeProgram<Shaderprogram>({{shaderFile("interface.fragmentshader"), GL_FRAGMENT_SHADER},
                                       {shaderFile("interface.vertexshader"), GL_VERTEX_SHADER}});
}

// Reads what the draw left in a target: the mean of (g - (r + b) / 2) over all pixels, from -255 to 255.
inline double meanGreenness(const std::vector<unsigned char>& rgba)
{
    double sum = 0.0;
    const size_t pixels = rgba.size() / 4;
    for (size_t i = 0; i < pixels; ++i)
        sum += rgba[i * 4 + 1] - (rgba[i * 4] + rgba[i * 4 + 2]) / 2.0;
    return pixels > 0 ? sum / static_cast<double>(pixels) : 0.0;
}

}  // namespace scene_fixtures
