#pragma once

#include <string>
#include <vector>

// The modder's check of a data tree: reads every file the game reads, the way the game reads it, and reports every
// problem in the game's own format (file, line, what was expected) instead of meeting them one at a time in play.
class DataCheck {
public:
    // One line each, e.g. unitconfig.txt line 23: expected an integer (hit points), got "abc"
    std::vector<std::string> problems;
    // Files read or opened.
    int files = 0;

    // Checks the tree at directory (DevIL must be initialised): the asset, unit and layout files, whether a match
    // can start, the fifth unit kind's name, the height maps, that every sound reads, and that every picture decodes
    // and every model, shader and font file opens, whether the game names it itself or a configuration file does.
    static DataCheck run(const std::string& directory);

    // The closing line: the number of problems and files.
    std::string summary(const std::string& directory) const;
};
