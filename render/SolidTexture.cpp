/*
 * Fills a square of one colour in memory and uploads it as a new texture, which the caller then
 * owns.
 */
#include "render/SolidTexture.h"

#include <vector>

#include <GL/glew.h>

#include "render/Texture.h"

Texture* solidTexture(unsigned char r, unsigned char g, unsigned char b, unsigned char a, int size)
{
    std::vector<unsigned char> pixels;
    for (int i = 0; i < size * size; ++i)
        pixels.insert(pixels.end(), {r, g, b, a});
    Texture* texture = new Texture();
    glGenTextures(1, &texture->id);
    glBindTexture(GL_TEXTURE_2D, texture->id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // With no mipmaps uploaded, GL's default minifying filter would leave the texture incomplete,
    // so it has to be replaced.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}
