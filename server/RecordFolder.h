#pragma once

#include <string>

// The folder the server records its matches in: the recordings' names, the folder made ready at start, and the
// highest match number a restarted server finds there.
class RecordFolder {
public:
    // The folder made when it does not exist (only its last part, mode 0750), then checked to be a folder the server
    // may write in; false with why ("cannot record into DIR: ...") when it is not. made tells whether it was made.
    static bool prepare(const std::string& folder, bool& made, std::string& why);
    // Where match number's recording is written: FOLDER/match-N.rec, under that name only once whole.
    static std::string recordingPath(const std::string& folder, int number);
    // The highest number of a recording in the folder, finished ("match-N.rec") or not ("match-N.rec.part"), so
    // that no number is given twice; 0 when there is none or no such folder.
    static int highestNumber(const std::string& folder);
};
