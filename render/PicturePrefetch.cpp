#include "render/PicturePrefetch.h"

#include <cstdint>

#include <IL/il.h>

#include "base/FilePrefetch.h"
#include "render/PictureFile.h"

namespace {

// Decoded here only when no GL refuses the size: 1024 is the largest texture every OpenGL 3.3 takes.
const std::int64_t kLargestPrefetchedSide = 1024;

// Only a picture whose decoding prints nothing is decoded here.
bool decodeAhead(const std::string& file, TexturePixels& pixels)
{
    return PictureFile::takesSizeSilently(file, kLargestPrefetchedSide) &&
        TexturePixels::decode(file, kLargestPrefetchedSide, pixels);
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
    return prefetch().takeWhenFinished(path, pixels);
}

void PicturePrefetch::stop()
{
    prefetch().stop();
}
