#pragma once

#include <string>
#include <vector>

// The modder's check of a data tree: reads every file the game reads, the way the game reads it, and reports every
// problem in the game's own format (file, line, what was expected) instead of meeting them one at a time in play.
class DataCheck {
public:
    // One line each, e.g. unitconfig.txt line 23: expected an integer (hit points), got "abc"
    std::vector<std::string> problems;
    // Lines the game reads without complaint but as something other than what is written, one line each, e.g.
    // unitconfig.txt line 23: "14.9" is read as 14: hit points is a whole number, ...
    std::vector<std::string> warnings;
    // The directory given is no folder at all; nothing else is checked.
    bool folderMissing = false;
    // Files read or opened.
    int files = 0;

    // Checks the tree at directory (DevIL must be initialised): the asset, unit and layout files, whether a match
    // can start, the fifth unit kind's name, the height maps, that every sound reads, that every picture decodes,
    // every model imports with triangles, every shader program the game builds compiles and links, and the font
    // opens, whether the game names the file itself or a configuration file does.
    static DataCheck run(const std::string& directory);

    // The closing line: the number of problems, of warnings when there are any, and of files.
    std::string summary(const std::string& directory) const;
};
