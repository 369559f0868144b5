#include "render/Texture.h"

#include <IL/il.h>

#include "app/DataPath.h"
#include "render/DevilImage.h"
#include "render/PictureFile.h"

namespace {

// Formats that go to GL as they are: DevIL's constants equal GL's, and BGR is stored as RGB.
bool uploadsAsDelivered(ILint format, ILint type)
{
    if (type != IL_UNSIGNED_BYTE)
        return false;
    return format == IL_RGB || format == IL_RGBA || format == IL_BGR;
}

bool hasAlpha(ILint format)
{
    if (format == IL_RGBA || format == IL_BGRA || format == IL_LUMINANCE_ALPHA || format == IL_ALPHA)
        return true;
    if (format == IL_COLOUR_INDEX) {
        ILint palette = ilGetInteger(IL_PALETTE_TYPE);
        return palette == IL_PAL_RGBA32 || palette == IL_PAL_BGRA32;
    }
    return false;
}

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
    const DevilImage image;
    std::string native = nativePath(path);
    if (PictureFile::load(native, largestTextureSide())) {
        ILint format = ilGetInteger(IL_IMAGE_FORMAT);
        ILint type = ilGetInteger(IL_IMAGE_TYPE);
        bool ready = true;
        // Wide channels, palettes, grey and BGRA pictures become 8-bit RGB(A) so they keep their colours.
        if (!uploadsAsDelivered(format, type)) {
            ILenum wanted = hasAlpha(format) ? IL_RGBA : IL_RGB;
            ready = ilConvertImage(wanted, IL_UNSIGNED_BYTE) == IL_TRUE;
            format = ilGetInteger(IL_IMAGE_FORMAT);
        }
        if (ready) {
            GLint internalFormat = format == IL_BGR ? GL_RGB : format;
            GLuint name = 0;
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            // DevIL rows are tightly packed; GL's default 4-byte row alignment would shear odd widths.
            GLint previousAlignment = 4;
            glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, ilGetInteger(IL_IMAGE_WIDTH), ilGetInteger(IL_IMAGE_HEIGHT),
                         0, static_cast<GLenum>(format), GL_UNSIGNED_BYTE, ilGetData());
            glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            id = name;
        }
    }
}
