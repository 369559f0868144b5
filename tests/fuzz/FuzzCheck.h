#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// A broken promise of a reader is a finding: print it and stop, so libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: broken promise: %s\n", __FILE__, __LINE__, #condition);                       \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

// Every message about a data file starts with the file's name and the line: "name line N: ".
inline bool namesFileAndLine(const std::string& message, const std::string& fileName)
{
    const std::string prefix = fileName + " line ";
    if (message.compare(0, prefix.size(), prefix) != 0)
        return false;
    std::size_t at = prefix.size();
    const std::size_t digits = at;
    while (at < message.size() && message[at] >= '0' && message[at] <= '9')
        ++at;
    // Lines count from 1, so a number is present and does not start with 0.
    return at > digits && message[digits] != '0' && message.compare(at, 2, ": ") == 0;
}

// The number of lines of text counted on its own terms, as a check on the readers: every line feed ends a line, and
// text after the last one is one more line.
inline std::size_t lineCount(const std::string& text)
{
    std::size_t count = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        ++count;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return count;
}
