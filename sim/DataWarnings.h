#pragma once

#include <string>
#include <vector>

#include "base/DataText.h"

// What the checker warns of: lines the game reads without complaint but as something other than what was written
// (a decimal on a whole-number line, text after a number, an unknown kind name or section header, a unit record whose
// fields have slipped by a line). Each warning names the file and line, what is written and how the game reads it.
class DataWarnings {
public:
    // The unit file: records of 20 lines.
    static std::vector<DataProblem> unitFile(const std::string& fileName, const std::string& text);
    // The asset file: lines outside every section that end in a colon (a misspelt header), which the game skips
    // with the lines after them up to the next header.
    static std::vector<DataProblem> assetFile(const std::string& fileName, const std::string& text);
    // The layout file: size and position lines whose numbers are followed by other text.
    static std::vector<DataProblem> layoutFile(const std::string& fileName, const std::string& text);
};
