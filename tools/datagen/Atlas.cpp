/*
 * Converts a pixel box into texture coordinates within the shared square atlas.
 */
#include "tools/datagen/Atlas.h"

namespace atlas {

UvRect region(const Box& box)
{
    return atlasRegion(size, box.x0, box.y0, box.x1, box.y1);
}

}  // namespace atlas
