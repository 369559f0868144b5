#pragma once

#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "app/MatchRecording.h"
#include "app/StepObserver.h"
#include "game/ActionCode.h"
#include "game/RandomSource.h"

class World;

// Writes a match to a recording (app/MatchRecording.h) while it is played. It stands between the world and the
// world's random source, writing down every value drawn, and hears from the world where each step starts and ends.
class MatchRecorder : public RandomSource, public StepObserver {
public:
    // Writes the header at once; values are drawn from source.
    MatchRecorder(std::ostream& out, RandomSource& source, const World& world,
                  int formatVersion = MatchRecording::version);

    // A recorder writing to the file at path, linked into world (as world.random and among world.observers); null, with one line
    // on standard error naming the file, when the file cannot be written.
    static std::unique_ptr<MatchRecorder> attach(World& world, const std::string& path,
                                                 int formatVersion = MatchRecording::version);

    int next() override;
    void stepStarts(const World& world, const Step& step) override;
    void stepEnded(const World& world) override;
    void frameStarts(float time, int code, int second = NoCode);
    // Every 60 frames, the state's hash.
    void frameEnded(const World& world);
    // The end line with the final hash, then the file is flushed; later frames are not written.
    void finish(const World& world);

    int frames() const { return frameCount; }

private:
    // Writes to the file it is given.
    MatchRecorder(std::ofstream&& file, RandomSource& source, const World& world, int formatVersion);
    void writeHeader(const World& world, int formatVersion);

    std::ofstream file;
    std::ostream* out = nullptr;
    RandomSource* source = nullptr;
    int frameCount = 0;
    bool finished = false;
};
