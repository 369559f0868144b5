#pragma once

#include <string>
#include <vector>

// The game's text data files (unit configuration, asset configuration, interface layout) are read one way: the whole
// file at once, cut into lines, each problem told on one line that names the file and the line.

// One problem found in a data file.
struct DataProblem {
    // The file's own name, without its folders, as the player sees it in the data tree.
    std::string file;
    // Counts from 1.
    int line = 0;
    // What was wrong, e.g. expected an integer (hit points), got "abc"
    std::string what;

    // The line printed for it: "<file> line <line>: <what>".
    std::string message() const;
};

// A line of a data file as a message shows it, in double quotes: a file may hold anything, so a long line is cut
// after 60 bytes with "..." and every byte outside printable ASCII is shown as '?', keeping the message one line.
std::string quotedLine(const std::string& line);

// Lines end at a line feed or at the end of the text; a carriage return ending a line belongs to the line end
// (so CR LF files and a last line without a line feed read the same), and a final line feed starts no empty line.
std::vector<std::string> splitLines(const std::string& text);

// Reads the whole file at path (a data path, "\" separators allowed) byte for byte; false when it cannot be opened.
bool readDataFile(const std::string& path, std::string& text);
