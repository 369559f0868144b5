/*
 * Reads data files whole, cuts them into lines and words problems found in them as one line of
 * text.
 */
#include "base/DataText.h"

#include <fstream>
#include <iterator>

#include "base/DataPath.h"

std::string DataProblem::message() const
{
    return file + " line " + std::to_string(line) + ": " + what;
}

std::string quotedLine(const std::string& line)
{
    const std::size_t longest = 60;
    std::string shown = "\"";
    for (std::size_t i = 0; i < line.size() && i < longest; ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        shown += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
    }
    if (line.size() > longest)
        shown += "...";
    return shown + "\"";
}

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Blank lines are kept, so index plus one is the line number: "a\n\nb\n" gives "a", "" and
        // "b", with no extra line after the last break.
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool readDataFile(const std::string& path, std::string& text)
{
    // Binary, so that line ends reach splitLines as they are written on every system.
    std::ifstream file(nativePath(path), std::ios::binary);
    // On failure text keeps what it held before.
    if (!file.is_open())
        return false;
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}
