#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/ActionCode.h"

// A recorded match: everything the rules depended on while the game played it, and hashes of their state to check a
// replay against. The file is text, one record per line, fields separated by one space:
//
//   kelvoshard-record 1      the first line: the format and its version (2 for a network match's recording)
//   setup HASH               StateHash::ofSetup of the world: unit kinds, card pictures, costs and height grid
//   screen WIDTH HEIGHT      the window size, which places the cards
//   f TIME CODE              a frame: the clock in seconds (a float, written with 9 significant digits, which give it
//                            back exactly) and the frame's action code (game/ActionCode.h)
//   f TIME CODE SECOND       version 2 only: a frame with a second command, carried out after the first (a network
//                            step's red and blue commands)
//   r VALUE                  a random number the frame above drew (card kinds, spawn places), in the order drawn
//   h FRAME HASH             StateHash::ofRules after frame number FRAME (the first frame is 1); every 60 frames
//   end FRAMES HASH          the last line: the number of frames and the final StateHash::ofRules
//
// HASH is 16 hexadecimal digits. Every line ends with a line feed; a file cut short lacks its end line.
class MatchRecording {
public:
    // The version the window and the runner write, and the one a network match writes, which may carry two
    // commands in a frame. Both are read.
    static constexpr int version = 1;
    static constexpr int twoCommandVersion = 2;
    static constexpr const char* magic = "kelvoshard-record";
    // Frames between two hash lines.
    static constexpr int checkpointInterval = 60;

    struct Frame {
        float time = 0.0f;
        int code = 0;
        // The second command (version 2), NoCode for none.
        int second = NoCode;
        std::vector<int> draws;
        // Whether an h line follows the frame, and its hash.
        bool checked = false;
        std::uint64_t hash = 0;
    };

    int formatVersion = version;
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
    static std::string headerLine(int formatVersion = version);
    static std::string setupLine(std::uint64_t hash);
    static std::string screenLine(int width, int height);
    static std::string frameLine(float time, int code);
    // A frame with a second command; the plain frame line when second is NoCode.
    static std::string frameLine(float time, int code, int second);
    static std::string drawLine(int value);
    static std::string checkLine(int frame, std::uint64_t hash);
    static std::string endLine(int frames, std::uint64_t hash);
};
