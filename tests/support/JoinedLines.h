#pragma once

#include <string>
#include <vector>

// Lines as one text, each ended by a line feed, so that a failed expectation shows every line.
inline std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}
