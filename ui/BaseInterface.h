#pragma once

#include <GL/glew.h>
#include <glm/glm.hpp>

#include "ui/InterfaceInterface.h"

class QuadMesh;
class ScreenSize;
class Texture;
class Shaderprogram;

// One textured screen picture in window pixels, origin at its lower left.
class BaseInterface : public InterfaceInterface {
public:
    QuadMesh* mesh = nullptr;
    ScreenSize* screen = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    glm::mat4 model = glm::mat4(1.0f);
    Texture* texture = nullptr;
    glm::mat4 baseTransform = glm::mat4(1.0f);
    GLint texSamplerLocation = -1;
    Shaderprogram* shader = nullptr;
    glm::mat4 projection = glm::mat4(1.0f);

    // Looks up "texSampler" once (not when shader is null, so rules code can build cards without GL);
    // the projection is fixed from the window size here.
    BaseInterface(QuadMesh* mesh, float x, float y, Shaderprogram* shader, Texture* texture, glm::mat4 baseTransform,
                  ScreenSize* screen);
    void draw() override;
    void setPosition(float x, float y) override;
};
