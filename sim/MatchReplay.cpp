#include "sim/MatchReplay.h"

#include <string>
#include <vector>

#include "base/ScreenSize.h"
#include "app/StepSource.h"
#include "app/World.h"
#include "game/ActionCode.h"
#include "app/MatchRecording.h"
#include "game/RandomSource.h"
#include "app/StateHash.h"
#include "sim/RulesData.h"

namespace {

// Gives back the values a frame drew in the game, in order, and notes when the replay asks for other draws.
class RecordedDraws : public RandomSource {
public:
    void startFrame(const std::vector<int>& values)
    {
        draws = &values;
        asked = 0;
    }
    int next() override
    {
        const std::size_t index = asked++;
        return draws != nullptr && index < draws->size() ? (*draws)[index] : 0;
    }
    // Whether the frame asked for exactly as many values as the game drew.
    bool drewAll() const { return draws != nullptr && asked == draws->size(); }
    std::size_t drawn() const { return asked; }

private:
    const std::vector<int>* draws = nullptr;
    std::size_t asked = 0;
};

// The recording's frames as steps, each with the values its frame drew ready in the draws. The rendering switches act
// on GL alone; there is none here, and the rules never see them.
class RecordedSteps : public StepSource {
public:
    RecordedSteps(const MatchRecording& played, RecordedDraws& values) : recording(&played), draws(&values) {}

    bool next(World& world, Step& step) override
    {
        (void)world;
        if (at >= recording->frames.size())
            return false;
        const MatchRecording::Frame& frame = recording->frames[at++];
        draws->startFrame(frame.draws);
        step = Step{frame.time, changesOnlyPictures(frame.code) ? NoCode : frame.code,
                    changesOnlyPictures(frame.second) ? NoCode : frame.second};
        return true;
    }

private:
    const MatchRecording* recording = nullptr;
    RecordedDraws* draws = nullptr;
    std::size_t at = 0;
};

}  // namespace

MatchReplay::Outcome MatchReplay::run(const MatchRecording& recording, const RulesData& data)
{
    Outcome outcome;
    ScreenSize screen(recording.screenWidth, recording.screenHeight);
    World world(&screen, World::NoLoading{});
    data.prepare(world);
    RecordedDraws draws;
    world.random = &draws;
    world.announcesWins = false;

    const std::uint64_t setup = StateHash::ofSetup(world);
    if (setup != recording.setupHash) {
        outcome.problem = "the recording was made with other data (unit kinds, card pictures or height map): its setup "
                          "hash is " +
            StateHash::text(recording.setupHash) + ", this data gives " + StateHash::text(setup);
        world.releaseAll();
        return outcome;
    }

    auto diverged = [&outcome](int frame, const std::string& what) {
        if (outcome.divergedAt == 0) {
            outcome.divergedAt = frame;
            outcome.problem = "diverged at frame " + std::to_string(frame) + ": " + what;
        }
    };

    RecordedSteps steps(recording, draws);
    for (const MatchRecording::Frame& frame : recording.frames) {
        const int number = outcome.frames + 1;
        world.playFrom(steps, 1);
        outcome.frames = number;

        if (decidedIn(world.events) && outcome.winner == 0 && outcome.divergedAt == 0)
            outcome.winner = winnerIn(world.events);

        if (!draws.drewAll())
            diverged(number,
                     "the game drew " + std::to_string(frame.draws.size()) +
                         " random numbers in this frame, the replay " + std::to_string(draws.drawn()));
        if (frame.checked) {
            const std::uint64_t hash = StateHash::ofRules(world);
            if (hash != frame.hash)
                diverged(number,
                         "recorded hash " + StateHash::text(frame.hash) + ", replayed " + StateHash::text(hash));
        }
    }
    outcome.finalHash = StateHash::ofRules(world);
    if (recording.ended && outcome.finalHash != recording.endHash)
        diverged(outcome.frames,
                 "recorded final hash " + StateHash::text(recording.endHash) + ", replayed " +
                     StateHash::text(outcome.finalHash));
    world.releaseAll();

    if (outcome.divergedAt != 0)
        return outcome;
    if (!recording.ended) {
        outcome.problem = "the recording stops after frame " + std::to_string(outcome.frames) +
            " without its end line: it was cut short, and the frames it holds replayed alike";
        return outcome;
    }
    outcome.matches = true;
    return outcome;
}
