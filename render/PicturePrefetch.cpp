#include "render/PicturePrefetch.h"

#include <cstddef>
#include <fstream>

#include <IL/il.h>

#include "render/FilePrefetch.h"
#include "render/PictureFile.h"

namespace {

// Decoded here only when no GL refuses the size: 1024 is the largest texture every OpenGL 3.3 takes.
const std::int64_t kLargestPrefetchedSide = 1024;
// Enough of a file for the header of any PNG or BMP the game reads.
const std::size_t kHeaderBytes = 1024;

// True for a PNG or BMP whose header claims a size that the decoding takes without a line.
bool decodesSilently(const std::string& file)
{
    std::ifstream stream(file, std::ios::binary);
    unsigned char header[kHeaderBytes] = {};
    stream.read(reinterpret_cast<char*>(header), sizeof(header));
    const std::size_t size = static_cast<std::size_t>(stream.gcount());
    PictureFile::Size claimed;
    return PictureFile::claimedSize(header, size, claimed) && claimed.width > 0 && claimed.height > 0 &&
        claimed.width <= kLargestPrefetchedSide && claimed.height <= kLargestPrefetchedSide &&
        claimed.decodedBytes <= PictureFile::kLargestDecodedBytes;
}

bool decodeAhead(const std::string& file, TexturePixels& pixels)
{
    return decodesSilently(file) && TexturePixels::decode(file, kLargestPrefetchedSide, pixels);
}

// The one picture prefetch of the process; its worker is stopped and joined when the program ends.
FilePrefetch<TexturePixels>& prefetch()
{
    static FilePrefetch<TexturePixels> instance;
    return instance;
}

}  // namespace

void PicturePrefetch::start(const std::vector<std::string>& paths, const std::function<void()>& waitFirst)
{
    prefetch().start(paths, decodeAhead, [waitFirst] {
        if (waitFirst)
            waitFirst();
        ilInit();
    });
}

void PicturePrefetch::finish()
{
    prefetch().finish();
}

bool PicturePrefetch::take(const std::string& path, TexturePixels& pixels)
{
    prefetch().finish();
    bool decoded = false;
    TexturePixels taken;
    if (!prefetch().take(path, decoded, taken) || !decoded)
        return false;
    pixels = std::move(taken);
    return true;
}

void PicturePrefetch::stop()
{
    prefetch().stop();
}
