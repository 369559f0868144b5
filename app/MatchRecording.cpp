/*
 * Builds and reads the text lines of a recorded match. The line builders return one line without
 * its line feed, which the writer adds. Parsing goes through the whole text once: three header
 * lines (format, setup hash, screen size), then frame lines, each followed by its random draws and
 * perhaps a checkpoint hash, and last an end line. It stops at the first line that breaks this
 * order and describes it with its number. Whether the setup hash fits the present data is a
 * separate question, asked on the parsed recording.
 */
#include "app/MatchRecording.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/DataText.h"
#include "app/StateHash.h"
#include "game/ActionCode.h"

namespace {

// Splits at each single space and keeps empty words: two spaces in a row give an empty field,
// which the number readers refuse. An empty line gives one empty word, so the parser can read the
// first field without a check.
std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t space = line.find(' ', start);
        if (space == std::string::npos)
            space = line.size();
        result.push_back(line.substr(start, space - start));
        start = space + 1;
    }
    return result;
}

// A whole decimal integer within int, nothing before or after it.
bool readInt(const std::string& text, int& value)
{
    // The longest int, -2147483648, has 11 characters, so this limit shuts out no plainly written
    // value.
    if (text.empty() || text.size() > 12)
        return false;
    char* end = nullptr;
    // strtol sets errno on failure but does not clear it on success, so an older error must be
    // removed first.
    errno = 0;
    const long read = std::strtol(text.c_str(), &end, 10);
    // Where long is wider than int, 3000000000 converts without an error and the range comparison
    // refuses it; where both are 32 bits wide, errno does.
    if (errno != 0 || end != text.c_str() + text.size() || read < INT_MIN || read > INT_MAX)
        return false;
    value = static_cast<int>(read);
    return true;
}

// A finite float written in full, nothing before or after it. One below the normal range reads as the nearest
// subnormal float or zero, since the writer writes those too (strtof reports them as out of range).
bool readFloat(const std::string& text, float& value)
{
    if (text.empty() || text.size() > 40)
        return false;
    char* end = nullptr;
    errno = 0;
    const float read = std::strtof(text.c_str(), &end);
    // ERANGE is reported at both ends of the range: 1e-40 comes back tiny and is kept, 1e50 comes
    // back as infinity and is refused.
    const bool underflow = errno == ERANGE && std::fabs(read) <= FLT_MIN;
    if ((errno != 0 && !underflow) || end != text.c_str() + text.size() || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

}  // namespace

std::string MatchRecording::setupMismatch(std::uint64_t dataSetup) const
{
    if (dataSetup == setupHash)
        return "";
    return "the recording was made with other data (unit kinds, card pictures or height map): its setup hash is " +
        StateHash::text(setupHash) + ", this data gives " + StateHash::text(dataSetup);
}

std::string MatchRecording::headerLine(int formatVersion)
{
    return std::string(magic) + " " + std::to_string(formatVersion);
}

std::string MatchRecording::setupLine(std::uint64_t hash)
{
    return "setup " + StateHash::text(hash);
}

std::string MatchRecording::screenLine(int width, int height)
{
    return "screen " + std::to_string(width) + " " + std::to_string(height);
}

std::string MatchRecording::frameLine(float time, int code)
{
    char buffer[64] = {};
    // Nine significant digits are enough for a float to read back as the same value, so a replay
    // gets the exact recorded time.
    std::snprintf(buffer, sizeof(buffer), "f %.9g %d", static_cast<double>(time), code);
    return buffer;
}

std::string MatchRecording::frameLine(float time, int code, int second)
{
    // Without a second command the shorter form is written; parse refuses NoCode when it is
    // spelled out as the second one.
    if (second == NoCode)
        return frameLine(time, code);
    char buffer[80] = {};
    std::snprintf(buffer, sizeof(buffer), "f %.9g %d %d", static_cast<double>(time), code, second);
    return buffer;
}

std::string MatchRecording::drawLine(int value)
{
    return "r " + std::to_string(value);
}

std::string MatchRecording::checkLine(int frame, std::uint64_t hash)
{
    return "h " + std::to_string(frame) + " " + StateHash::text(hash);
}

std::string MatchRecording::endLine(int frames, std::uint64_t hash)
{
    return "end " + std::to_string(frames) + " " + StateHash::text(hash);
}

bool MatchRecording::parse(const std::string& fileName, const std::string& text, MatchRecording& recording,
                           std::string& problem)
{
    // Clears whatever the caller passed in. After a failure it holds what was read up to the bad
    // line.
    recording = MatchRecording();
    std::size_t start = 0;
    int lineNumber = 0;
    auto fail = [&](const std::string& what, const std::string& line) {
        problem = fileName + " line " + std::to_string(lineNumber) + ": expected " + what + ", got " + quotedLine(line);
        return false;
    };

    while (start < text.size()) {
        ++lineNumber;
        const std::size_t feed = text.find('\n', start);
        // A foreign file is named as such even when it holds no line feed at all; a header cut short is cut short.
        if (feed == std::string::npos && lineNumber == 1 && headerLine().rfind(text, 0) != 0)
            return fail("\"" + headerLine() + "\" (this is not a KELVOSHARD recording)", text);
        // The recorder ends its lines with a line feed, so a last line without one may be
        // incomplete: "f 12" could be the start of "f 12.5 0".
        if (feed == std::string::npos) {
            problem = fileName + " line " + std::to_string(lineNumber) +
                ": the file ends inside a line, so the recording was cut short";
            return false;
        }
        const std::string line = text.substr(start, feed - start);
        start = feed + 1;
        const std::vector<std::string> field = words(line);

        if (lineNumber == 1) {
            if (line == headerLine(twoCommandVersion)) {
                // The other accepted header leaves the default in place; this value is what allows
                // a fourth field on the frame lines below.
                recording.formatVersion = twoCommandVersion;
                continue;
            }
            if (line != headerLine()) {
                if (field.size() == 2 && field[0] == magic)
                    return fail("version " + std::to_string(version) + " or " + std::to_string(twoCommandVersion) + " (\"" + headerLine() + "\")", line);
                return fail("\"" + headerLine() + "\" (this is not a KELVOSHARD recording)", line);
            }
            continue;
        }
        // Tested ahead of the line kinds, so even a second end line is refused.
        if (recording.ended)
            return fail("nothing after the end line", line);
        if (lineNumber == 2) {
            if (field.size() != 2 || field[0] != "setup" || !StateHash::read(field[1], recording.setupHash))
                return fail("\"setup HASH\"", line);
            continue;
        }
        if (lineNumber == 3) {
            if (field.size() != 3 || field[0] != "screen" || !readInt(field[1], recording.screenWidth) ||
                !readInt(field[2], recording.screenHeight) || recording.screenWidth <= 0 || recording.screenHeight <= 0)
                return fail("\"screen WIDTH HEIGHT\"", line);
            continue;
        }

        const std::string& tag = field[0];
        const bool twoCommands = recording.formatVersion == twoCommandVersion;
        if (tag == "f" && (field.size() == 3 || (twoCommands && field.size() == 4))) {
            Frame frame;
            if (!readFloat(field[1], frame.time) || !readInt(field[2], frame.code) ||
                (field.size() == 4 && (!readInt(field[3], frame.second) || frame.second == NoCode)))
                return fail(twoCommands ? "\"f TIME CODE\" or \"f TIME CODE SECOND\" with a number of seconds and "
                                          "action codes"
                                        : "\"f TIME CODE\" with a number of seconds and an action code",
                            line);
            recording.frames.push_back(frame);
        } else if (tag == "r" && field.size() == 2) {
            int value = 0;
            // A draw belongs to the latest frame line, so there must be one to attach it to.
            if (recording.frames.empty())
                return fail("a frame line before the first random value", line);
            if (!readInt(field[1], value) || value < 0)
                return fail("\"r VALUE\" with a value of 0 or more", line);
            recording.frames.back().draws.push_back(value);
        } else if (tag == "h" && field.size() == 3) {
            int frame = 0;
            Frame* last = recording.frames.empty() ? nullptr : &recording.frames.back();
            // The number must equal the frames read so far: "h 60" with its hash fits only after
            // the 60th frame line, so a lost or doubled frame line shows up here. The checked flag
            // refuses a second hash for the same frame.
            if (!readInt(field[1], frame) || last == nullptr || frame != static_cast<int>(recording.frames.size()) ||
                last->checked || !StateHash::read(field[2], last->hash))
                return fail("\"h " + std::to_string(recording.frames.size()) + " HASH\" after frame " +
                                std::to_string(recording.frames.size()),
                            line);
            last->checked = true;
        } else if (tag == "end" && field.size() == 3) {
            if (!readInt(field[1], recording.endFrames) ||
                recording.endFrames != static_cast<int>(recording.frames.size()) ||
                !StateHash::read(field[2], recording.endHash))
                return fail("\"end " + std::to_string(recording.frames.size()) + " HASH\" after " +
                                std::to_string(recording.frames.size()) + " frames",
                            line);
            recording.ended = true;
        } else {
            return fail("\"f TIME CODE\", \"r VALUE\", \"h FRAME HASH\" or \"end FRAMES HASH\"", line);
        }
    }
    if (lineNumber < 3) {
        problem = fileName + " line " + std::to_string(lineNumber + 1) + ": the file ends before its header (\"" +
            headerLine() + "\", setup and screen lines)";
        return false;
    }
    // A text that stops after a complete line but has no end line is accepted too; ended then
    // stays unset, which tells the caller so.
    return true;
}
