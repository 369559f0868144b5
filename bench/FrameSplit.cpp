/*
 * Times frames by wall clock and by processor time, and prints tables of their medians. gameFrame
 * clears, updates the World, draws and swaps; in a split frame a local helper closes each step,
 * called directly or through the Renderer's passFinished hook while drawFrame runs. Waiting after
 * each step removes the overlap of processor and GPU, so split frames show where time goes and
 * whole frames give the frame time. The caller keeps the samples and hands both sorts to printRow
 * separately.
 */
#include "bench/FrameSplit.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <time.h>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "app/World.h"
#include "app/Renderer.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Only differences between two readings are used.
double processorMilliseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

// The value below which the given share of the values lie (nearest rank).
double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // Adding 0.5 rounds to the nearest rank, counted from 1: for 60 values a share of 0.95 gives
    // rank 57, and 0.5 gives rank 30, the lower of the two middle values.
    size_t rank = static_cast<size_t>(share * static_cast<double>(values.size()) + 0.5);
    rank = std::min(std::max<size_t>(rank, 1), values.size());
    return values[rank - 1];
}

// Indexed by Step, so the order must follow that enumeration.
const char* const kStepNames[FrameSplit::StepCount] = {"clear",   "update", "shadow", "terrain",
                                                       "objects", "shots",  "ui",     "swap"};

}  // namespace

FrameSplit::FrameSplit(GLFWwindow* frameWindow, World* frameWorld, Renderer* frameRenderer)
    : window(frameWindow), world(frameWorld), renderer(frameRenderer)
{}

FrameSplit::Sample FrameSplit::bareFrame()
{
    Sample sample;
    const Clock::time_point start = Clock::now();
    const double processorStart = processorMilliseconds();
    glClear(GL_COLOR_BUFFER_BIT);
    glfwSwapBuffers(window);
    glFinish();
    glfwPollEvents();
    sample.total = millisecondsSince(start);
    sample.processor = processorMilliseconds() - processorStart;
    // The whole bare frame is booked under Swap, so the same samples can fill the step columns of
    // printRow too.
    sample.steps[Swap] = sample.total;
    sample.stepProcessor[Swap] = sample.processor;
    return sample;
}

FrameSplit::Sample FrameSplit::gameFrame(float t, int code, bool split)
{
    Sample sample;
    const Clock::time_point start = Clock::now();
    const double processorStart = processorMilliseconds();
    Clock::time_point stepStart = start;
    double stepProcessorStart = processorStart;
    auto stepDone = [&](Step step) {
        // A whole frame returns before the glFinish below, which would otherwise change the time
        // being measured.
        if (!split)
            return;
        glFinish();
        sample.steps[step] = millisecondsSince(stepStart);
        const double processorNow = processorMilliseconds();
        sample.stepProcessor[step] = processorNow - stepProcessorStart;
        // The wall clock is read afresh, which leaves the bookkeeping above out of the next step;
        // the steps therefore add up to slightly less than the total.
        stepStart = Clock::now();
        stepProcessorStart = processorNow;
    };

    glClear(GL_COLOR_BUFFER_BIT);
    stepDone(Clear);
    world->scriptedFrame(t, code);
    stepDone(Update);
    if (split) {
        renderer->passFinished = [&](Renderer::Pass pass) {
            // Indexed by the Renderer::Pass value, so the entries must stand in that enumeration's
            // order.
            static const Step steps[] = {Shadow, Terrain, Objects, Projectiles, Interface};
            stepDone(steps[pass]);
        };
    }
    renderer->drawFrame(world);
    // The hook refers to locals of this call and must not outlive it.
    renderer->passFinished = nullptr;
    glfwSwapBuffers(window);
    // Whole frames wait here as well, so their total includes the GPU's work.
    glFinish();
    stepDone(Swap);
    glfwPollEvents();
    sample.total = millisecondsSince(start);
    sample.processor = processorMilliseconds() - processorStart;
    return sample;
}

void FrameSplit::printHeader()
{
    std::printf("%-22s %8s %8s %8s %8s |", "frame (ms)", "median", "x bare", "p95", "cpu");
    for (const char* name : kStepNames)
        std::printf(" %8s", name);
    std::printf("\n");
}

double FrameSplit::medianTotal(const std::vector<Sample>& whole)
{
    std::vector<double> totals;
    for (const Sample& sample : whole)
        totals.push_back(sample.total);
    return percentile(totals, 0.5);
}

double FrameSplit::medianProcessor(const std::vector<Sample>& whole)
{
    std::vector<double> times;
    for (const Sample& sample : whole)
        times.push_back(sample.processor);
    return percentile(times, 0.5);
}

void FrameSplit::printRow(const char* name, const std::vector<Sample>& whole, const std::vector<Sample>& split,
                          double bareMedian)
{
    std::vector<double> totals;
    std::vector<double> processor;
    for (const Sample& sample : whole) {
        totals.push_back(sample.total);
        processor.push_back(sample.processor);
    }
    const double median = percentile(totals, 0.5);
    // A bare median of 0, as from an empty sample list, prints a ratio of 0 instead of dividing by
    // it.
    const double ratio = bareMedian > 0.0 ? median / bareMedian : 0.0;
    std::printf("%-22s %8.2f %8.2f %8.2f %8.2f |", name, median, ratio, percentile(totals, 0.95),
                percentile(processor, 0.5));
    for (int step = 0; step < StepCount; ++step) {
        // Each column is a median of its own, so a row's steps need not add up to its frame
        // median.
        std::vector<double> values;
        for (const Sample& sample : split)
            values.push_back(sample.steps[step]);
        std::printf(" %8.2f", percentile(values, 0.5));
    }
    std::printf("\n%-22s %8s %8s %8s %8s |", "  processor time", "", "", "", "");
    for (int step = 0; step < StepCount; ++step) {
        std::vector<double> values;
        for (const Sample& sample : split)
            values.push_back(sample.stepProcessor[step]);
        std::printf(" %8.2f", percentile(values, 0.5));
    }
    std::printf("\n");
    // Shows the row at once, even when the output goes to a pipe or a file.
    std::fflush(stdout);
}
