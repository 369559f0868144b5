#pragma once

class CelShadedGameObject;

// A game actor that the renderer draws through its one cel-shaded object.
class LogicObject {
public:
    virtual ~LogicObject() = default;
    virtual CelShadedGameObject* getDrawable() = 0;
};
