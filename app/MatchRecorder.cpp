/*
 * Writes a match as text while it is played. Attaching puts the recorder in place of the world's
 * random source and among its observers, so draws pass through it and steps report their start and
 * end. A frame's line is written at its start, so the draws made during it follow that line, and a
 * checkpoint hash comes at its end. Finishing writes the closing line once and stops later
 * writing.
 */
#include "app/MatchRecorder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/DataPath.h"
#include "base/ScreenSize.h"
#include "app/World.h"
#include "app/MatchRecording.h"
#include "app/StepSource.h"
#include "app/StateHash.h"

MatchRecorder::MatchRecorder(std::ostream& stream, RandomSource& randomSource, const World& world, int formatVersion)
    : out(&stream), source(&randomSource)
{
    writeHeader(world, formatVersion);
}

MatchRecorder::MatchRecorder(std::ofstream&& stream, RandomSource& randomSource, const World& world,
                             int formatVersion)
    : file(std::move(stream)), out(&file), source(&randomSource)
{
    writeHeader(world, formatVersion);
}

void MatchRecorder::writeHeader(const World& world, int formatVersion)
{
    // A world without a screen is recorded for the window the game opens by default, where a replay of it is shown.
    const int width = world.screen != nullptr ? world.screen->width() : ScreenSize::defaultWidth;
    const int height = world.screen != nullptr ? world.screen->height() : ScreenSize::defaultHeight;
    *out << MatchRecording::headerLine(formatVersion) << '\n'
         << MatchRecording::setupLine(StateHash::ofSetup(world)) << '\n'
         << MatchRecording::screenLine(width, height) << '\n';
}

std::unique_ptr<MatchRecorder> MatchRecorder::attach(World& world, const std::string& path, int formatVersion)
{
    std::ofstream file(nativePath(path), std::ios::binary | std::ios::trunc);
    if (!file) {
        std::fprintf(stderr, "Cannot write the recording \"%s\": %s\n", path.c_str(), std::strerror(errno));
        return nullptr;
    }
    // Takes the world's present random source before the next line replaces it; in the other order
    // the recorder would draw from itself without end.
    std::unique_ptr<MatchRecorder> recorder(new MatchRecorder(std::move(file), *world.random, world, formatVersion));
    // The world gets plain pointers here, so the returned recorder has to stay alive as long as
    // the world uses them.
    world.random = recorder.get();
    world.observers.push_back(recorder.get());
    return recorder;
}

int MatchRecorder::next()
{
    // Drawn and returned even after the recording has finished, so the world can play on.
    const int value = source->next();
    if (!finished)
        *out << MatchRecording::drawLine(value) << '\n';
    return value;
}

void MatchRecorder::stepStarts(const World& world, const Step& step)
{
    (void)world;
    frameStarts(step.time, step.command, step.second);
}

void MatchRecorder::stepEnded(const World& world)
{
    frameEnded(world);
}

void MatchRecorder::frameStarts(float time, int code, int second)
{
    if (finished)
        return;
    *out << MatchRecording::frameLine(time, code, second) << '\n';
}

void MatchRecorder::frameEnded(const World& world)
{
    if (finished)
        return;
    // Counted before the test, so the number written includes this frame, as the parser expects.
    ++frameCount;
    if (frameCount % MatchRecording::checkpointInterval == 0)
        *out << MatchRecording::checkLine(frameCount, StateHash::ofRules(world)) << '\n';
}

void MatchRecorder::finish(const World& world)
{
    if (finished)
        return;
    *out << MatchRecording::endLine(frameCount, StateHash::ofRules(world)) << '\n';
    out->flush();
    finished = true;
}
