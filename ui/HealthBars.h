#pragma once

#include <vector>

#include <GL/glew.h>
#include <glm/glm.hpp>

class Camera;
class ScreenSize;
class Shaderprogram;
class unit;

// Over every unit that has lost hit points, a small bar in its team's colour on a dark backing, its length the share
// of hit points left. H shows and hides them; they start hidden, and nothing is loaded until they are first drawn.
class HealthBars {
public:
    // The bar's size in window pixels, and how far above a unit's position (on the ground) it floats, in world units.
    static constexpr float width = 34.0f;
    static constexpr float height = 5.0f;
    static constexpr float lift = 2.6f;

    bool shown = false;

    explicit HealthBars(ScreenSize* screen);
    ~HealthBars();
    HealthBars(const HealthBars&) = delete;
    HealthBars& operator=(const HealthBars&) = delete;

    // Draws the bars of the hurt units the camera sees, over whatever is drawn; needs a current context. The first
    // call builds the program (from the data folder's healthbar shaders) and the buffer.
    void draw(const std::vector<unit*>& units, const Camera& camera);
    // Bars the last draw drew.
    int drawn() const { return bars; }

    // Where a bar over a unit at position is centred in normalised device coordinates; false when the camera does
    // not see that point.
    static bool place(const glm::vec3& position, const Camera& camera, glm::vec2& centre);

private:
    void make();
    // One rectangle of two triangles, corners in normalised device coordinates.
    void addRectangle(glm::vec2 low, glm::vec2 high, glm::vec3 colour);

    ScreenSize* screen = nullptr;
    Shaderprogram* program = nullptr;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    // Reused from frame to frame: x, y, r, g, b per corner.
    std::vector<float> vertices;
    int bars = 0;
};
