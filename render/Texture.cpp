#include "render/Texture.h"

#include "base/DataPath.h"
#include "render/PicturePrefetch.h"
#include "render/TexturePixels.h"

namespace {

// The widest and tallest texture this GL takes, asked once.
GLint largestTextureSide()
{
    static const GLint largest = []() {
        GLint side = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
        return side;
    }();
    return largest;
}

}  // namespace

Texture::Texture(std::string path)
{
    id = 0;
    load(path);
}

void Texture::load(std::string path)
{
    const std::string native = nativePath(path);
    const GLint largest = largestTextureSide();
    TexturePixels pixels;
    // A picture decoded ahead of time is used when this GL takes its size; otherwise the file is decoded here, where
    // a picture too large is refused with its line.
    const bool prepared = PicturePrefetch::take(native, pixels) && pixels.width <= largest && pixels.height <= largest;
    if (!prepared && !TexturePixels::decode(native, largest, pixels))
        return;
    const GLint internalFormat = pixels.format == GL_BGR ? GL_RGB : pixels.format;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // DevIL rows are tightly packed; GL's default 4-byte row alignment would shear odd widths.
    GLint previousAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, pixels.width, pixels.height, 0, static_cast<GLenum>(pixels.format),
                 GL_UNSIGNED_BYTE, pixels.bytes.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    id = name;
}
