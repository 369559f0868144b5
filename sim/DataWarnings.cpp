#include "sim/DataWarnings.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "assets/AssetConfig.h"
#include "game/UnitConfig.h"
#include "game/unit.h"
#include "ui/InterfaceLayout.h"

namespace {

// What a line of a unit record holds, by its place in the record.
enum class Field { Separator, Name, WholeNumber, Decimal, ModelOrNil };

struct RecordLine {
    Field field;
    const char* what;
};

// The 20 lines of a unit record, in order.
const RecordLine kRecordLines[UnitConfig::linesPerRecord] = {
    {Field::Separator, "the separator"},
    {Field::Name, "the kind name"},
    {Field::WholeNumber, "hit points"},
    {Field::Decimal, "acceleration"},
    {Field::WholeNumber, "power"},
    {Field::Decimal, "range"},
    {Field::Decimal, "cooldown"},
    {Field::WholeNumber, "projectile tag"},
    {Field::WholeNumber, "mass"},
    {Field::Decimal, "radius"},
    {Field::WholeNumber, "body model index"},
    {Field::ModelOrNil, "first hand part model index"},
    {Field::ModelOrNil, "second hand part model index"},
    {Field::ModelOrNil, "projectile model index"},
    {Field::WholeNumber, "red texture index"},
    {Field::WholeNumber, "blue texture index"},
    {Field::WholeNumber, "red specular texture index"},
    {Field::WholeNumber, "blue specular texture index"},
    {Field::WholeNumber, "shader index"},
    {Field::WholeNumber, "outline shader index"},
};

const char* const kRecordShape = "records are 20 lines (separator, name, eight statistics, four models, four textures, "
                                 "two shaders), and a missing or extra line shifts every field after it";

bool onlySpaces(const std::string& text, std::size_t from)
{
    for (std::size_t i = from; i < text.size(); ++i) {
        if (!std::isspace(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

// True when what follows from is blank or a note after a blank ("12 # note"), which the guide allows after a number.
bool blankOrNote(const std::string& text, std::size_t from)
{
    std::size_t at = from;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    return at == text.size() || (at > from && text[at] == '#');
}

// How the unit file's reader takes a line: the number it reads and where its reading stopped.
struct Reading {
    bool number = false;
    std::string value;
    std::size_t end = 0;
};

Reading readAs(const std::string& line, Field field)
{
    Reading reading;
    try {
        if (field == Field::Decimal)
            reading.value = std::to_string(std::stof(line, &reading.end));
        else
            reading.value = std::to_string(std::stoi(line, &reading.end));
        reading.number = true;
    } catch (const std::logic_error&) {
        reading.number = false;
    }
    if (field == Field::Decimal && reading.number) {
        // std::to_string prints six decimals; the shortest form reads better.
        while (reading.value.size() > 1 && reading.value.back() == '0')
            reading.value.pop_back();
        if (!reading.value.empty() && reading.value.back() == '.')
            reading.value.pop_back();
    }
    return reading;
}

// True when a line reads as some number, as any statistic or index line does.
bool numeric(const std::string& line)
{
    return line == "nil" || readAs(line, Field::Decimal).number;
}

bool knownBehaviour(const std::string& name)
{
    for (const char* known : unit::behaviourNames) {
        if (name == known)
            return true;
    }
    return false;
}

std::string behaviourList()
{
    std::string list;
    const std::size_t count = sizeof(unit::behaviourNames) / sizeof(unit::behaviourNames[0]);
    for (std::size_t i = 0; i < count; ++i)
        list += std::string(i == 0 ? "" : (i + 1 == count ? " and " : ", ")) + "\"" + unit::behaviourNames[i] + "\"";
    return list;
}

// Why a number line is not what it seems, or "" when it reads as written (lines that are no number at all are the
// game's own problems).
std::string misreading(const std::string& line, const RecordLine& kind)
{
    if (kind.field == Field::Separator || kind.field == Field::Name)
        return "";
    if (kind.field == Field::ModelOrNil && line == "nil")
        return "";
    const Field field = kind.field == Field::ModelOrNil ? Field::WholeNumber : kind.field;
    const Reading reading = readAs(line, field);
    if (!reading.number || blankOrNote(line, reading.end))
        return "";
    const char next = line[reading.end];
    if (field == Field::WholeNumber && (next == '.' || next == 'e' || next == 'E'))
        return quotedLine(line) + " is read as " + reading.value + ": " + kind.what +
            " is a whole number, and the game reads no decimals or exponents on its line";
    return quotedLine(line) + " is read as " + reading.value + ": the game ignores the text after the number (" +
        kind.what + ")";
}

// The text after the number a layout line's part starts with, read as the layout reader reads it; "" when none.
std::string textAfterNumber(const std::string& part)
{
    std::size_t at = 0;
    while (at < part.size() && std::isspace(static_cast<unsigned char>(part[at])))
        ++at;
    if (at < part.size() && (part[at] == '+' || part[at] == '-'))
        ++at;
    while (at < part.size() && std::isdigit(static_cast<unsigned char>(part[at])))
        ++at;
    return blankOrNote(part, at) ? std::string() : part.substr(at);
}

}  // namespace

std::vector<DataProblem> DataWarnings::unitFile(const std::string& fileName, const std::string& text)
{
    std::vector<DataProblem> warnings;
    const std::vector<std::string> lines = splitLines(text);
    const int count = static_cast<int>(lines.size());
    for (int first = 1; first <= count; first += UnitConfig::linesPerRecord) {
        const int last = first + UnitConfig::linesPerRecord - 1;
        auto lineAt = [&](int n) -> const std::string& { return lines[static_cast<std::size_t>(first + n - 2)]; };
        const int present = (last <= count ? last : count) - first + 1;

        bool empty = true;
        for (int n = 1; n <= present; ++n)
            empty = empty && onlySpaces(lineAt(n), 0);
        if (empty && present < UnitConfig::linesPerRecord) {
            warnings.push_back({fileName, first,
                                "the empty line" + std::string(present == 1 ? "" : "s") +
                                    " after the last record start" + (present == 1 ? "s" : "") +
                                    " a record of its own, which the file ends inside; " + kRecordShape});
            break;
        }

        // The first line that does not hold what its place in the record asks for.
        int misfit = 0;
        std::string why;
        for (int n = 2; n <= present && misfit == 0; ++n) {
            const std::string& line = lineAt(n);
            const RecordLine& kind = kRecordLines[n - 1];
            if (kind.field == Field::Name) {
                if (line.empty() || numeric(line)) {
                    misfit = n;
                    why = quotedLine(line) + " stands where the kind name belongs";
                }
                continue;
            }
            if (!numeric(line)) {
                misfit = n;
                why = quotedLine(line) + " stands where the " + kind.what + " belongs";
                continue;
            }
            why = misreading(line, kind);
            if (!why.empty())
                misfit = n;
        }
        // A separator or name where numbers belong, or a number where the separator belongs, means the fields slid.
        const bool shifted = numeric(lineAt(1)) || (present >= 2 && numeric(lineAt(2))) ||
            (present == UnitConfig::linesPerRecord && !numeric(lineAt(UnitConfig::linesPerRecord))) ||
            (last < count && numeric(lines[static_cast<std::size_t>(last)]));
        if (shifted) {
            const int at = misfit != 0 ? misfit : (numeric(lineAt(1)) ? 1 : present);
            const std::string said = misfit != 0
                ? why
                : quotedLine(lineAt(at)) + " stands where the " + kRecordLines[at - 1].what + " belongs";
            warnings.push_back({fileName, first + at - 1,
                                "the record starting at line " + std::to_string(first) + " looks shifted: " + said +
                                    "; " + kRecordShape + " (every record after it is read shifted too)"});
            break;
        }
        // A line that is no number at all is the game's own problem.
        if (misfit > 2 && !numeric(lineAt(misfit)))
            misfit = 0;
        if (misfit != 0)
            warnings.push_back({fileName, first + misfit - 1, why});
        // Later lines of the record may be misread too.
        for (int n = misfit + 1; misfit != 0 && n <= present; ++n) {
            const std::string later = misreading(lineAt(n), kRecordLines[n - 1]);
            if (!later.empty())
                warnings.push_back({fileName, first + n - 1, later});
        }
        if (present >= 2 && !lineAt(2).empty() && !knownBehaviour(lineAt(2)))
            warnings.push_back({fileName, first + 1,
                                "the kind " + quotedLine(lineAt(2)) +
                                    " has no behaviour, so its units never move or act: the rules know " +
                                    behaviourList() + ", spelt exactly so"});
    }
    return warnings;
}

std::vector<DataProblem> DataWarnings::assetFile(const std::string& fileName, const std::string& text)
{
    std::vector<DataProblem> warnings;
    const std::vector<std::string> lines = splitLines(text);
    const std::vector<std::string> headers = AssetConfig::sectionHeaders();
    auto isHeader = [&](const std::string& line) {
        for (const std::string& header : headers) {
            if (line == header)
                return true;
        }
        return false;
    };
    std::string headerList;
    for (std::size_t i = 0; i < headers.size(); ++i)
        headerList += std::string(i == 0 ? "" : ", ") + "\"" + headers[i] + "\"";

    std::size_t next = 0;
    while (next < lines.size()) {
        if (isHeader(lines[next])) {
            // A section runs to its "end" line.
            ++next;
            while (next < lines.size() && lines[next] != "end")
                ++next;
            ++next;
            continue;
        }
        // Titles and notes outside the sections are the writer's own; a line ending in a colon was meant as a header.
        const std::size_t lastLetter = lines[next].find_last_not_of(" \t");
        if (lastLetter == std::string::npos || lines[next][lastLetter] != ':') {
            ++next;
            continue;
        }
        // Lines outside every section, up to the next header, are skipped.
        const std::size_t start = next;
        std::size_t lastWritten = next;
        while (next < lines.size() && !isHeader(lines[next])) {
            if (!onlySpaces(lines[next], 0))
                lastWritten = next;
            ++next;
        }
        const std::size_t others = lastWritten - start;
        warnings.push_back(
            {fileName, static_cast<int>(start) + 1,
             quotedLine(lines[start]) + " is no section header, so the game skips it" +
                 (others == 0 ? std::string()
                              : " and the lines after it up to line " + std::to_string(lastWritten + 1)) +
                 "; the headers are " + headerList + ", each alone on its line"});
    }
    return warnings;
}

std::vector<DataProblem> DataWarnings::layoutFile(const std::string& fileName, const std::string& text)
{
    std::vector<DataProblem> warnings;
    const std::vector<std::string> lines = splitLines(text);
    const int count = static_cast<int>(lines.size());
    // Blocks of five lines from line 3: title, size, position, picture, a closing line.
    for (int title = 3; title <= count; title += 5) {
        for (int n = title + 1; n <= title + 2 && n <= count; ++n) {
            const std::string& line = lines[static_cast<std::size_t>(n - 1)];
            const bool sizeLine = n == title + 1;
            if (line == "whole" || line == "top" || line == "bottom" || line == "center")
                continue;
            int first = 0;
            int second = 0;
            if (!InterfaceLayout::readIntegerPair(line, first, second))
                continue;
            const std::size_t space = line.find(' ');
            const std::string firstRest = textAfterNumber(line.substr(0, space));
            const std::string secondRest = space == std::string::npos ? "" : textAfterNumber(line.substr(space + 1));
            if (firstRest.empty() && secondRest.empty())
                continue;
            const std::string readAs = sizeLine ? std::to_string(first) + " by " + std::to_string(second)
                                                : "x " + std::to_string(first) + ", y " + std::to_string(second);
            std::string why = quotedLine(line) + " is read as " + readAs + ": the game ignores " +
                quotedLine(firstRest.empty() ? secondRest : firstRest) + " after a number";
            if (space == std::string::npos)
                why += ", and one number alone stands for both";
            warnings.push_back({fileName, n, why + "; write two whole numbers with one space between them"});
        }
    }
    return warnings;
}
