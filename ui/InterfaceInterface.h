#pragma once

// Anything drawn flat on the screen over the 3D scene.
class InterfaceInterface {
public:
    virtual ~InterfaceInterface() = default;
    virtual void draw() = 0;
    virtual void setPosition(float x, float y) = 0;
};
