#pragma once

#include <string>

#include "app/InputSource.h"
#include "app/StepSource.h"

// The steps of a local match (hot-seat or against the computer) with a pause: B or the Pause key stops the rules and
// the same key starts them again. A paused frame is still measured and the camera still flies, but no step is
// played: units, shots, mana and the computer players stand still, card keys do nothing and a recording gets no
// frame. The rules' clock leaves the paused time out, so the first frame after resuming is an ordinary frame.
// Until the key is pressed its steps are the window's own (KeyboardSteps), at the same times.
class PauseSwitch : public StepSource, public InputSource {
public:
    static constexpr const char* pausedLine = "paused";

    // Keys, cursor and clock from the world's GLFW window.
    PauseSwitch() = default;
    // Keys, cursor and clock from a scripted source; not owned.
    explicit PauseSwitch(InputSource& input);

    // One step per drawn frame while running, none while paused.
    bool next(World& world, Step& step) override;

    bool paused() const { return isPaused; }
    // Seconds of the input's clock left out of the rules' clock so far.
    double pausedFor() const { return leftOut; }

    // Set to pausedLine while paused and emptied while running, when not null; the status line shows it.
    std::string* status = nullptr;

    // The input's keys and cursor, and its clock less the paused time: the clock the rules and the camera read.
    int key(int glfwKey) override;
    void cursor(double& x, double& y) override;
    void setCursor(double x, double y) override;
    double time() override;

private:
    InputSource* scripted = nullptr;
    // The world's window, read when no scripted source is given.
    GlfwInput window = GlfwInput(nullptr);
    InputSource* input = nullptr;
    bool isPaused = false;
    double leftOut = 0.0;
    // The input's clock at the last frame, once a frame has been seen.
    double lastClock = 0.0;
    bool clockSeen = false;
};
