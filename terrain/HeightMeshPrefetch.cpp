#include "terrain/HeightMeshPrefetch.h"

#include <IL/il.h>

#include "base/FilePrefetch.h"
#include "render/PictureFile.h"
#include "terrain/HeightPicture.h"

namespace {

// Only a picture whose reading prints nothing is read here.
bool prepareAhead(const std::string& file, HeightMapTerrain::Prepared& prepared)
{
    if (!PictureFile::takesSizeSilently(file, HeightPicture::kLargestSide))
        return false;
    prepared = HeightMapTerrain::prepare(file);
    return prepared.heights.read;
}

// The one heightmap prefetch of the process; its worker is stopped and joined when the program ends.
FilePrefetch<HeightMapTerrain::Prepared>& prefetch()
{
    static FilePrefetch<HeightMapTerrain::Prepared> instance;
    return instance;
}

}  // namespace

void HeightMeshPrefetch::start(const std::vector<std::string>& paths, const std::function<void()>& waitFirst)
{
    prefetch().start(paths, prepareAhead, [waitFirst] {
        if (waitFirst)
            waitFirst();
        ilInit();
    });
}

void HeightMeshPrefetch::finish()
{
    prefetch().finish();
}

bool HeightMeshPrefetch::take(const std::string& path, HeightMapTerrain::Prepared& prepared)
{
    return prefetch().takeWhenFinished(path, prepared);
}

void HeightMeshPrefetch::stop()
{
    prefetch().stop();
}
