#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A recorded match: everything the rules depended on while the game played it, and hashes of their state to check a
// replay against. The file is text, one record per line, fields separated by one space:
//
//   kelvoshard-record 1      the first line: the format and its version
//   setup HASH               StateHash::ofSetup of the world: unit kinds, card pictures, costs and height grid
//   screen WIDTH HEIGHT      the window size, which places the cards
//   f TIME CODE              a frame: the clock in seconds (a float, written with 9 significant digits, which give it
//                            back exactly) and the frame's action code (game/ActionCode.h)
//   r VALUE                  a random number the frame above drew (card kinds, spawn places), in the order drawn
//   h FRAME HASH             StateHash::ofRules after frame number FRAME (the first frame is 1); every 60 frames
//   end FRAMES HASH          the last line: the number of frames and the final StateHash::ofRules
//
// HASH is 16 hexadecimal digits. Every line ends with a line feed; a file cut short lacks its end line.
class MatchRecording {
public:
    static constexpr int version = 1;
    static constexpr const char* magic = "kelvoshard-record";
    // Frames between two hash lines.
    static constexpr int checkpointInterval = 60;

    struct Frame {
        float time = 0.0f;
        int code = 0;
        std::vector<int> draws;
        // Whether an h line follows the frame, and its hash.
        bool checked = false;
        std::uint64_t hash = 0;
    };

    std::uint64_t setupHash = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    std::vector<Frame> frames;
    // Whether the end line was read, and what it says.
    bool ended = false;
    int endFrames = 0;
    std::uint64_t endHash = 0;

    // Reads a whole recording. On failure returns false and sets problem to one line naming the file and line, e.g.
    // match.rec line 7: expected "f TIME CODE", "r VALUE", "h FRAME HASH" or "end FRAMES HASH", got "x"
    static bool parse(const std::string& fileName, const std::string& text, MatchRecording& recording,
                      std::string& problem);

    // Why the recording cannot be replayed on data whose StateHash::ofSetup is dataSetup, in one line; "" when it
    // was made with that data.
    std::string setupMismatch(std::uint64_t dataSetup) const;

    // The lines of each kind, as the recorder writes them (without the line feed).
    static std::string headerLine();
    static std::string setupLine(std::uint64_t hash);
    static std::string screenLine(int width, int height);
    static std::string frameLine(float time, int code);
    static std::string drawLine(int value);
    static std::string checkLine(int frame, std::uint64_t hash);
    static std::string endLine(int frames, std::uint64_t hash);
};
