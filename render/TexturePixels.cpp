/*
 * Decodes a picture with DevIL into plain bytes that can go to glTexImage2D as they are. Formats
 * GL takes directly are kept, others are converted to RGB or RGBA, and the result is copied out of
 * DevIL's own memory.
 */
#include "render/TexturePixels.h"

#include <IL/il.h>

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
    // A palette picture has alpha only when its palette entries do.
    if (format == IL_COLOUR_INDEX) {
        ILint palette = ilGetInteger(IL_PALETTE_TYPE);
        return palette == IL_PAL_RGBA32 || palette == IL_PAL_BGRA32;
    }
    return false;
}

}  // namespace

bool TexturePixels::decode(const std::string& file, std::int64_t largestSide, TexturePixels& pixels)
{
    // A failed decode leaves an empty picture, not the values of an earlier one.
    pixels = TexturePixels();
    const DevilImage image;
    if (!PictureFile::load(file, largestSide))
        return false;
    ILint format = ilGetInteger(IL_IMAGE_FORMAT);
    if (!uploadsAsDelivered(format, ilGetInteger(IL_IMAGE_TYPE))) {
        const ILenum wanted = hasAlpha(format) ? IL_RGBA : IL_RGB;
        if (ilConvertImage(wanted, IL_UNSIGNED_BYTE) != IL_TRUE)
            return false;
        // The conversion changed the format, and pixels.format must describe the bytes copied
        // below.
        format = ilGetInteger(IL_IMAGE_FORMAT);
    }
    const ILubyte* data = ilGetData();
    const ILint size = ilGetInteger(IL_IMAGE_SIZE_OF_DATA);
    if (data == nullptr || size < 0)
        return false;
    pixels.width = ilGetInteger(IL_IMAGE_WIDTH);
    pixels.height = ilGetInteger(IL_IMAGE_HEIGHT);
    pixels.format = format;
    pixels.bytes.assign(data, data + size);
    return true;
}
