/*
 * Turns eye distance and screen height into a height in pixels and picks the near or far model
 * from it.
 */
#include "render/FarModelChoice.h"

#include "render/Model.h"

float FarModelChoice::pixelsTall(float distance, int screenHeight)
{
    return unitHeight * static_cast<float>(screenHeight) * pixelsPerUnitAtUnitDistance / distance;
}

bool FarModelChoice::drawsFar(float distance, int screenHeight)
{
    // Written as a negation so that a NaN distance also keeps the near model.
    if (screenHeight <= 0 || !(distance > 0.0f))
        return false;
    // At 1080 pixels the switch comes at about 2.2 * 1080 * 1.2071 / 56 = 51.2 units.
    return pixelsTall(distance, screenHeight) < farBelowPixels;
}

const Model* FarModelChoice::pick(const Model* model, bool far)
{
    if (far && model != nullptr && model->farVersion != nullptr)
        return model->farVersion;
    return model;
}
