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

// Whether any line holds part, and how many do.
inline int linesWith(const std::vector<std::string>& lines, const std::string& part)
{
    int count = 0;
    for (const std::string& line : lines)
        count += line.find(part) != std::string::npos ? 1 : 0;
    return count;
}

inline bool hasLine(const std::vector<std::string>& lines, const std::string& part)
{
    return linesWith(lines, part) > 0;
}
