/*
 * Steps a fresh world through a recording one frame at a time and compares the two at three
 * stages: the setup before the first frame, the random draws and any state hash of each frame, and
 * the state after the last one. The first difference fixes divergedAt and problem and later ones
 * change neither, yet the loop runs on, so that frames and finalHash cover the whole recording.
 */
#include "sim/MatchReplay.h"

#include <string>
#include <vector>

#include "app/RecordedDraws.h"
#include "app/RecordedSteps.h"
#include "app/World.h"
#include "app/MatchRecording.h"
#include "app/StateHash.h"
#include "app/RulesData.h"

MatchReplay::Outcome MatchReplay::run(const MatchRecording& recording, const RulesData& data)
{
    Outcome outcome;
    World world(World::NoLoading{});
    data.prepare(world);
    RecordedDraws draws;
    world.random = &draws;
    world.announcesWins = false;

    const std::uint64_t setup = StateHash::ofSetup(world);
    if (setup != recording.setupHash) {
        outcome.problem = recording.setupMismatch(setup);
        world.releaseAll();
        return outcome;
    }

    // Frame numbers start at 1 in the loop below, which leaves 0 free to mean that nothing has
    // diverged yet.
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

        // This comes before the frame's own checks, so a win in the very frame that diverges still
        // counts, while one in a later frame does not.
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
    // Here matches stays false while divergedAt stays 0, which tells a recording that was cut
    // short from one that replayed differently.
    if (!recording.ended) {
        outcome.problem = "the recording stops after frame " + std::to_string(outcome.frames) +
            " without its end line: it was cut short, and the frames it holds replayed alike";
        return outcome;
    }
    outcome.matches = true;
    return outcome;
}
