#pragma once

class Model;

// Chooses, per draw, between a part's model and its far version: the far one once a unit stands fewer than
// farBelowPixels tall on screen, judged from the eye's distance to the unit's position and the screen's height.
class FarModelChoice {
public:
    // A standing unit's height in world units (the bodies reach 2.0 to 2.3 above their feet).
    static constexpr float unitHeight = 2.2f;
    // Units shorter than this on screen, in pixels, are drawn with their far models.
    static constexpr float farBelowPixels = 56.0f;
    // Screen pixels per world unit at distance 1, per pixel of screen height, for the game's 45 degree vertical field
    // of view: 1 / (2 tan 22.5 degrees), as the terrain's tessellation reckons it.
    static constexpr float pixelsPerUnitAtUnitDistance = 1.2071068f;

    // The pixels a unit spans on a screen screenHeight pixels tall from distance away (distance > 0).
    static float pixelsTall(float distance, int screenHeight);
    // True when a unit at that distance is drawn far: screenHeight > 0, distance > 0 and it spans fewer than
    // farBelowPixels pixels. A screen height of 0 (a view that does not know its screen) keeps every model near.
    static bool drawsFar(float distance, int screenHeight);
    // The model to draw: its far version when far is true and it has one, otherwise the model itself (null stays null).
    static const Model* pick(const Model* model, bool far);
};
