// Cost of drawing the battlefield on the GPU in use (llvmpipe on the test machines):
// the tessellated ground from the overview camera and one outlined model, at 640 by 480.
// Run from the data folder, under a display: bench_scene

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <IL/il.h>
#include <glm/gtc/matrix_transform.hpp>

#include "render/Camera.h"
#include "base/DataFiles.h"
#include "base/DataPath.h"
#include "base/ScreenSize.h"
#include "game/DesignFacts.h"
#include "render/BackfaceCelShader.h"
#include "render/CelShadedGameObject.h"
#include "render/HeightMapTesselationShader.h"
#include "render/HiddenContext.h"
#include "render/Model.h"
#include "render/ModelLoader.h"
#include "render/ProgramBuilder.h"
#include "render/Shaderprogram.h"
#include "render/Texture.h"
#include "render/VertexBuffer.h"
#include "terrain/TesselatedTerrain.h"

namespace {

// Both cameras below are given 4.0f / 3.0f, the shape of this window; a change of size has to
// change them too.
const int kWidth = 640;
const int kHeight = 480;

// One hidden window for the whole run; null without a display.
GLFWwindow* context()
{
    // The attempt is remembered apart from its result, so a failed opening is not tried again by
    // the next benchmark.
    static GLFWwindow* window = nullptr;
    static bool tried = false;
    if (tried)
        return window;
    tried = true;
    window = openHiddenContext(kWidth, kHeight, "bench_scene");
    return window;
}

// The game's overview.
Camera overviewCamera()
{
    const glm::vec3 eye = design::overviewEye;
    // A direction of length 1 in the plane of x and y: pitch 0 looks along x, and a negative pitch
    // tilts the view down. Adding it to the eye gives the point looked at.
    const glm::vec3 direction(std::cos(design::overviewPitch), std::sin(design::overviewPitch), 0.0f);
    return Camera(eye, eye + direction, glm::vec3(0.0f, 1.0f, 0.0f), 45.0f, 4.0f / 3.0f, 0.1f, 100.0f);
}

// Shaders, textures and terrain are made before the loop, so only clearing, drawing and waiting
// for the GPU are timed.
void TessellatedGroundFromOverview(benchmark::State& state)
{
    // This comes before anything that calls OpenGL, which needs a current context.
    if (context() == nullptr) {
        state.SkipWithError("no OpenGL context (run under a display)");
        return;
    }
    // The terrain is given the address of the screen, so the screen has to outlive it.
    static ScreenSize screen(kWidth, kHeight);
    HeightMapTesselationShader* program = makeProgram<HeightMapTesselationShader>(
        {{dataPath(DataFiles::tessellationVertexShader), GL_VERTEX_SHADER},
         {dataPath(DataFiles::tessellationControlShader), GL_TESS_CONTROL_SHADER},
         {dataPath(DataFiles::tessellationEvaluationShader), GL_TESS_EVALUATION_SHADER},
         {dataPath(DataFiles::tessellationFragmentShader), GL_FRAGMENT_SHADER}});
    std::vector<Texture*> surfaces = {new Texture(dataPath(DataFiles::stonePicture)),
                                      new Texture(dataPath(DataFiles::grassPicture)),
                                      new Texture(dataPath(DataFiles::grassPicture))};
    TesselatedTerrain terrain(dataPath(DataFiles::terrainHeights), program, surfaces, glm::vec3(0.0f, -11.5f, 0.0f),
                              glm::scale(glm::mat4(1.0f), glm::vec3(128.0f, 30.0f, 128.0f)), &screen);
    // Drawing takes a shadow texture, but no shadow pass is run here, so a texture made without a
    // picture stands in.
    Texture noShadow;
    Camera camera = overviewCamera();
    // Both benchmarks share one context, and its state carries over from one to the other. Each
    // therefore sets the framebuffer, viewport, depth test and culling it needs, whichever ran
    // before.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kWidth, kHeight);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    for (auto _ : state) {
        // Depth is cleared as well; otherwise the same ground drawn again would fail the depth
        // test against the previous frame and cost less.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        terrain.draw(&camera, glm::mat4(1.0f), &noShadow);
        // OpenGL may only queue the work, so the frame is waited for; without this the loop would
        // time the queueing.
        glFinish();
    }
}
BENCHMARK(TessellatedGroundFromOverview)->Unit(benchmark::kMillisecond);

// The object gets two programs, one for the lit surface and one for the outline, and a single draw
// call on it is timed.
void OutlinedModel(benchmark::State& state)
{
    if (context() == nullptr) {
        state.SkipWithError("no OpenGL context (run under a display)");
        return;
    }
    Shaderprogram* lit = makeProgram<Shaderprogram>({{dataPath(DataFiles::litFragmentShader), GL_FRAGMENT_SHADER},
                                                     {dataPath(DataFiles::litVertexShader), GL_VERTEX_SHADER}});
    BackfaceCelShader* outline =
        makeProgram<BackfaceCelShader>({{dataPath(DataFiles::outlineFragmentShader), GL_FRAGMENT_SHADER},
                                        {dataPath(DataFiles::outlineVertexShader), GL_VERTEX_SHADER}});
    // The list is handed over by pointer and read again after the loop for the vertex count, so it
    // must still be there then.
    auto* parts = new std::vector<Model*>{loadModel(dataPath(DataFiles::suzanneModel))};
    Texture* texture = new Texture(dataPath(DataFiles::footiePicture));
    CelShadedGameObject object(parts, glm::vec3(0.0f, 0.0f, 0.0f), lit, outline, texture, texture, glm::mat4(1.0f));
    // The model stands at the origin; the camera looks at it from four units away and one unit up.
    Camera camera(glm::vec3(0.0f, 1.0f, 4.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f), 45.0f, 4.0f / 3.0f, 0.1f,
                  100.0f);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kWidth, kHeight);
    glEnable(GL_DEPTH_TEST);
    // Culling is switched on explicitly because the terrain benchmark leaves it off.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        object.draw(&camera);
        glFinish();
    }
    // The list holds a single model, so its count is that of the whole object, outline pass not
    // included.
    state.counters["vertices"] = parts->front()->vertexCount();
}
BENCHMARK(OutlinedModel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
