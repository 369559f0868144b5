/*
 * Turns the hurt units into one batch of coloured triangles per frame and draws it in a single
 * call. A unit that passes the filter in draw is projected by place, then adds two rectangles to
 * the shared vertex list. GL objects are made when a frame first has a bar to show, so from then
 * on a current context is needed, at destruction too.
 */
#include "ui/HealthBars.h"

#include <algorithm>
#include <cmath>

#include "base/DataFiles.h"
#include "base/DataPath.h"
#include "base/ScreenSize.h"
#include "game/unit.h"
#include "render/AttributeLocations.h"
#include "render/Camera.h"
#include "render/ProgramBuilder.h"
#include "render/Shaderprogram.h"
#include "ui/TeamColours.h"

namespace {

const glm::vec3 kBacking(0.08f, 0.08f, 0.08f);
// The backing shows this many pixels around the bar.
const float kBorder = 1.0f;
const int kFloatsPerCorner = 5;

}  // namespace

HealthBars::HealthBars(ScreenSize* screenSize) : screen(screenSize) {}

HealthBars::~HealthBars()
{
    // Both ids stay 0 until a first bar is drawn, so an unused object makes no GL delete calls.
    if (vertexBuffer != 0)
        glDeleteBuffers(1, &vertexBuffer);
    if (vertexArray != 0)
        glDeleteVertexArrays(1, &vertexArray);
    delete program;
}

void HealthBars::make()
{
    const std::string directory = workingDirectory();
    program = makeProgram<Shaderprogram>({{directory + DataFiles::healthBarFragmentShader, GL_FRAGMENT_SHADER},
                                          {directory + DataFiles::healthBarVertexShader, GL_VERTEX_SHADER}});
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    const GLsizei stride = kFloatsPerCorner * sizeof(float);
    glEnableVertexAttribArray(attribute::position);
    // Records the buffer bound at this moment, so the binding must come first. A corner takes 20
    // bytes: two floats of position, then three of colour from byte 8.
    glVertexAttribPointer(attribute::position, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(attribute::colour);
    glVertexAttribPointer(attribute::colour, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glBindVertexArray(0);
}

bool HealthBars::place(const glm::vec3& position, const Camera& camera, glm::vec2& centre)
{
    const glm::vec4 clip = camera.viewProjection * glm::vec4(position + glm::vec3(0.0f, lift, 0.0f), 1.0f);
    // Behind the camera w is not positive, and dividing by it would mirror the point onto the
    // screen; the negated test rejects NaN as well.
    if (!(clip.w > 0.0f))
        return false;
    const glm::vec3 device = glm::vec3(clip) / clip.w;
    if (std::fabs(device.x) > 1.0f || std::fabs(device.y) > 1.0f || device.z > 1.0f)
        return false;
    centre = glm::vec2(device);
    return true;
}

void HealthBars::addRectangle(glm::vec2 low, glm::vec2 high, glm::vec3 colour)
{
    const glm::vec2 corners[6] = {low, {high.x, low.y}, high, low, high, {low.x, high.y}};
    for (const glm::vec2& corner : corners)
        vertices.insert(vertices.end(), {corner.x, corner.y, colour.r, colour.g, colour.b});
}

void HealthBars::draw(const std::vector<unit*>& units, const Camera& camera)
{
    bars = 0;
    vertices.clear();
    // Pixels to normalised device units.
    const glm::vec2 pixel(2.0f / static_cast<float>(std::max(1, screen->width())),
                          2.0f / static_cast<float>(std::max(1, screen->height())));
    // Device units span 2 across the window: at 1280 pixels wide one pixel is 0.0015625, so half
    // of a 34 pixel bar is 0.0265625.
    const glm::vec2 half = glm::vec2(width, height) * 0.5f * pixel;
    const glm::vec2 border = kBorder * pixel;
    for (const unit* fighter : units) {
        // A maximum of 0 or less must be dropped here, since the share below divides by it.
        if (fighter->dead || fighter->maxHitPoints <= 0 || fighter->hitPoints >= fighter->maxHitPoints)
            continue;
        glm::vec2 centre(0.0f);
        if (!place(fighter->position(), camera, centre))
            continue;
        // 30 of 120 hit points give 0.25, colouring 8.5 of the 34 pixels; a negative count gives
        // 0, leaving just the backing.
        const float share =
            std::max(0.0f, static_cast<float>(fighter->hitPoints)) / static_cast<float>(fighter->maxHitPoints);
        const glm::vec2 low = centre - half;
        const glm::vec2 high = centre + half;
        // Depth testing is off for the draw, so order decides: the backing goes in before its bar.
        addRectangle(low - border, high + border, kBacking);
        addRectangle(low, glm::vec2(low.x + (high.x - low.x) * share, high.y), teamColour(fighter->team));
        ++bars;
    }
    if (bars == 0)
        return;
    if (program == nullptr)
        make();

    program->use();
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STREAM_DRAW);
    glDisable(GL_DEPTH_TEST);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / kFloatsPerCorner));
    glEnable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}
