/*
 * Binds a fresh DevIL image; the lower-left origin setting outlives the object.
 */
#include "render/DevilImage.h"

#include <IL/il.h>

DevilImage::DevilImage()
{
    ilGenImages(1, &name);
    ilBindImage(name);
    ilOriginFunc(IL_ORIGIN_LOWER_LEFT);
    ilEnable(IL_ORIGIN_SET);
}

DevilImage::~DevilImage()
{
    ilDeleteImages(1, &name);
}
