#pragma once

#include <vector>

struct GLFWwindow;
class Renderer;
class World;

// Draws and times frames as the main loop does (clear, the World's update, the Renderer's frame, swap), either whole
// or split into steps with the GPU waited for (glFinish) after each, so that every step carries its own cost.
class FrameSplit {
public:
    // The steps of a frame, in drawing order; Draw is the whole drawFrame when the passes are not split.
    enum Step { Clear, Update, Shadow, Terrain, Objects, Projectiles, Interface, Swap, StepCount };

    // Milliseconds: the whole frame, the processor time of all the process's threads in it (the GL driver's
    // rasteriser threads included; steadier than wall time on a busy machine), and each step (0 in a frame timed whole).
    struct Sample {
        double total = 0.0;
        double processor = 0.0;
        double steps[StepCount] = {};
        // The processor time of each step, all threads (0 in a frame timed whole).
        double stepProcessor[StepCount] = {};
    };

    FrameSplit(GLFWwindow* window, World* world, Renderer* renderer);

    // Clears the colour buffer and swaps, nothing else.
    Sample bareFrame();
    // One game frame; the World's clock reads t and code is the frame's key command. The frame ends once the GPU is done.
    Sample gameFrame(float t, int code, bool split);

    static void printHeader();
    // Median of the whole frames, that median over `bareMedian` (the bare frame's median of the same run), the 95th
    // percentile, the median processor time, and the median of each step of the split frames; on a second line the
    // median processor time of each step.
    static void printRow(const char* name, const std::vector<Sample>& whole, const std::vector<Sample>& split,
                         double bareMedian);
    // The median whole-frame time of the samples.
    static double medianTotal(const std::vector<Sample>& whole);
    // The median processor time of the samples.
    static double medianProcessor(const std::vector<Sample>& whole);

private:
    GLFWwindow* window = nullptr;
    World* world = nullptr;
    Renderer* renderer = nullptr;
};
