// Arbitrary bytes as a match recording: the reader never crashes, a refused file is named by file and line, and a
// file it reads is what the recorder would write: written out again line by line, it reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/MatchRecording.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

// Rebuilds the text of a recording with the recorder's own line functions: three opening lines,
// then each frame followed by its draws and its check if it has one, then the end line if the
// recording ended. The version and hashes are the ones that were read, so the result can be
// compared with the input's recording.
std::string written(const MatchRecording& recording)
{
    std::string text = MatchRecording::headerLine(recording.formatVersion) + "\n" +
        MatchRecording::setupLine(recording.setupHash) + "\n" +
        MatchRecording::screenLine(recording.screenWidth, recording.screenHeight) + "\n";
    int number = 0;
    for (const MatchRecording::Frame& frame : recording.frames) {
        // Raised before use, so check lines count frames from 1: a check on the third frame
        // carries 3.
        ++number;
        text += MatchRecording::frameLine(frame.time, frame.code, frame.second) + "\n";
        for (int value : frame.draws)
            text += MatchRecording::drawLine(value) + "\n";
        if (frame.checked)
            text += MatchRecording::checkLine(number, frame.hash) + "\n";
    }
    if (recording.ended)
        text += MatchRecording::endLine(recording.endFrames, recording.endHash) + "\n";
    return text;
}

}  // namespace

// Parses the input, and if it is accepted, writes it out, parses that text and compares the two
// recordings. Comparing recordings rather than texts allows an input whose spelling differs from
// the recorder's.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    MatchRecording recording;
    std::string problem;
    if (!MatchRecording::parse("match.rec", text, recording, problem)) {
        // Refusing the input is a valid outcome, provided the message says where the problem is.
        FUZZ_CHECK(namesFileAndLine(problem, "match.rec"));
        return 0;
    }
    FUZZ_CHECK(problem.empty());
    FUZZ_CHECK(recording.screenWidth > 0 && recording.screenHeight > 0);
    FUZZ_CHECK(!recording.ended || recording.endFrames == static_cast<int>(recording.frames.size()));

    MatchRecording again;
    FUZZ_CHECK(MatchRecording::parse("match.rec", written(recording), again, problem));
    // Must hold before the loop, which indexes both frame lists with one counter.
    FUZZ_CHECK(again.frames.size() == recording.frames.size());
    for (std::size_t i = 0; i < again.frames.size(); ++i) {
        // Compared without tolerance, so frameLine must write a time that parses back to exactly
        // the same value.
        FUZZ_CHECK(again.frames[i].time == recording.frames[i].time);
        FUZZ_CHECK(again.frames[i].code == recording.frames[i].code);
        FUZZ_CHECK(again.frames[i].second == recording.frames[i].second);
        FUZZ_CHECK(again.frames[i].draws == recording.frames[i].draws);
        FUZZ_CHECK(again.frames[i].checked == recording.frames[i].checked);
        // Also compared for frames without a check, so parse must leave the same hash in such
        // frames each time.
        FUZZ_CHECK(again.frames[i].hash == recording.frames[i].hash);
    }
    FUZZ_CHECK(again.ended == recording.ended && again.endHash == recording.endHash);
    return 0;
}
