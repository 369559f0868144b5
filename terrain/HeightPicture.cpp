/*
 * Turns a heightmap picture, from a file or from memory, into a table of one byte per pixel. Both
 * public readers hand a loading step to one shared path, which loads the picture, brings it to
 * byte channels and copies the first byte of each pixel. These steps talk to each other through
 * DevIL's current image, so their order matters and no other DevIL work may come between them. A
 * failure at any step returns heights with read false and no bytes.
 */
#include "terrain/HeightPicture.h"

#include <IL/il.h>

#include "base/DataPath.h"
#include "render/DevilImage.h"
#include "render/PictureFile.h"

namespace {

// Brings the bound image to 8-bit channels of colours, keeping their order: palettes become the colours they
// hold, wider channels are narrowed.
bool makeColourBytes()
{
    // Must come first: a palette picture stores indices, so an index 3 whose colour is 200, 200,
    // 200 would otherwise give height 3 instead of 200.
    if (ilGetInteger(IL_IMAGE_FORMAT) == IL_COLOUR_INDEX) {
        const ILenum colours = static_cast<ILenum>(ilGetInteger(IL_PALETTE_BASE_TYPE));
        if (ilConvertImage(colours, IL_UNSIGNED_BYTE) != IL_TRUE)
            return false;
    }
    const ILint type = ilGetInteger(IL_IMAGE_TYPE);
    if (type == IL_UNSIGNED_BYTE || type == IL_BYTE)
        return true;
    // Passing the image's own format back changes only the channel width, so the first byte still
    // belongs to the same channel.
    return ilConvertImage(static_cast<ILenum>(ilGetInteger(IL_IMAGE_FORMAT)), IL_UNSIGNED_BYTE) == IL_TRUE;
}

HeightPicture::Heights heightsOfBoundImage()
{
    HeightPicture::Heights heights;
    if (!makeColourBytes())
        return heights;
    const ILint width = ilGetInteger(IL_IMAGE_WIDTH);
    const ILint height = ilGetInteger(IL_IMAGE_HEIGHT);
    // One byte per channel, so the pixel stride in bytes is the channel count of any layout.
    const ILint bytesPerPixel = ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL);
    const ILint dataSize = ilGetInteger(IL_IMAGE_SIZE_OF_DATA);
    const ILubyte* data = ilGetData();
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0 || data == nullptr)
        return heights;
    const std::size_t stride = static_cast<std::size_t>(bytesPerPixel);
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Guards the copy below: a 3 by 2 picture with 3 bytes per pixel needs 18 bytes, and the loop
    // reads offsets 0, 3, up to 15.
    if (pixels * stride > static_cast<std::size_t>(dataSize))
        return heights;
    heights.read = true;
    heights.rows = height;
    heights.columns = width;
    heights.bytes.resize(pixels, 0);
    for (std::size_t pixel = 0; pixel < pixels; ++pixel)
        heights.bytes[pixel] = data[pixel * stride];
    return heights;
}

template <typename Load> HeightPicture::Heights readWith(Load load)
{
    // Lives until the function returns, by which time the heights are in a vector of their own.
    const DevilImage image;
    if (!load())
        return HeightPicture::Heights();
    return heightsOfBoundImage();
}

}  // namespace

HeightPicture::Heights HeightPicture::read(const std::string& path)
{
    const std::string file = nativePath(path);
    return readWith([&file]() { return PictureFile::load(file, kLargestSide); });
}

HeightPicture::Heights HeightPicture::readMemory(const std::string& name, const unsigned char* bytes, std::size_t size)
{
    return readWith([&name, bytes, size]() { return PictureFile::loadMemory(name, bytes, size, kLargestSide); });
}
