/*
 * Turns the unit file's text into unit templates in two stages. Parsing cuts the text into records
 * of fixed length and checks each value by itself, without needing models, textures or shaders.
 * Building then resolves the indices of the good records against the loaded tables and creates the
 * templates. A record that fails in either stage is dropped whole and leaves one problem with its
 * file line, while the others carry on.
 */
#include "game/UnitConfig.h"

#include <iostream>
#include <stdexcept>

#include "base/DataText.h"
#include "game/UnitTemplate.h"
#include "render/BackfaceCelShader.h"
#include "render/BaseShaderprogram.h"
#include "render/Shaderprogram.h"

namespace {
const char* const kFileName = "unitconfig.txt";

// Lines of one record, counted from 1 at its separator.
constexpr int kNameLine = 2;
constexpr int kFirstStatLine = 3;
constexpr int kBodyModelLine = 11;
constexpr int kFirstTextureLine = 15;
constexpr int kFirstShaderLine = 19;
constexpr int kHandAndProjectileLines = 3;
constexpr int kModelsOfRanged = 4;

// What a decimal statistic accepts; anything else (nan and inf too) drops the record.
struct Bounds {
    float lowest;
    // False when lowest itself is refused (a value must lie above it).
    bool lowestAccepted;
    // Always accepted itself, unlike lowest.
    float highest;
    // Names the statistic and its range in the problem, e.g. an acceleration from 0 to 100
    const char* expected;
};

// The ancient stands still and never acts (acceleration 0, range 0, cooldown 1000). Above 100 units/s² one step of
// 1/30 s outruns the drag and the unit swings back and forth; 200 units of range reach across the whole battlefield;
// an hour between actions is already never; a body needs some width to be hit, and one over 20 covers a sixth of
// the field.
const Bounds kAccelerationBounds = {0.0f, true, 100.0f, "an acceleration from 0 to 100"};
const Bounds kRangeBounds = {0.0f, true, 200.0f, "a range from 0 to 200"};
const Bounds kCooldownBounds = {0.0f, true, 3600.0f, "a cooldown from 0 to 3600 seconds"};
// Refuses 0 itself, where the other three bounds accept it.
const Bounds kRadiusBounds = {0.0f, false, 20.0f, "a radius above 0 and at most 20"};

bool within(float value, const Bounds& bounds)
{
    const bool aboveLowest = bounds.lowestAccepted ? value >= bounds.lowest : value > bounds.lowest;
    // Written so that nan, which compares false with everything, falls outside.
    return aboveLowest && value <= bounds.highest;
}

// Reads one record line by line; the first problem is kept and every later read fails quietly.
class RecordReader {
public:
    // Keeps a reference to the lines, so they must outlive the reader.
    RecordReader(const std::vector<std::string>& lines, int firstLine) : lines(lines), firstLine(firstLine) {}

    // An empty text in it means that nothing has failed so far; failed() relies on this, so each
    // problem needs a non-empty text.
    DataProblem problem;

    bool failed() const { return !problem.what.empty(); }

    // File line number of the record's line n (1 = separator).
    int fileLine(int n) const { return firstLine + n - 1; }

    // Overwrites whatever problem is there. To keep the first one, code outside the read methods
    // must check failed() before calling this or refuse().
    void fail(int n, const std::string& what) { problem = DataProblem{kFileName, fileLine(n), what}; }

    // The record's line n as written, in quotes.
    std::string quoted(int n) const { return quotedLine(lines[static_cast<std::size_t>(fileLine(n) - 1)]); }

    // Refuses the value read from line n.
    void refuse(int n, const std::string& expected) { fail(n, "expected " + expected + ", got " + quoted(n)); }

    // The number on line n does not fit its type.
    void outOfRange(int n, const char* what)
    {
        fail(n, std::string("number out of range (") + what + "), got " + quoted(n));
    }

    // All reads pass through here, which is what makes them stop after the first problem. On
    // failure out stays untouched.
    bool text(int n, const char* what, std::string& out)
    {
        if (failed()) {
            return false;
        }
        std::size_t index = static_cast<std::size_t>(fileLine(n) - 1);
        if (index >= lines.size()) {
            // Names the line after the last one, so this problem can't quote any text.
            fail(n, std::string("the file ends inside a record (expected ") + what + ")");
            return false;
        }
        out = lines[index];
        return true;
    }

    // On failure out keeps its earlier value, so the caller has to look at failed() rather than at
    // the number.
    void integer(int n, const char* what, int& out)
    {
        std::string line;
        if (!text(n, what, line)) {
            return;
        }
        try {
            // stoi skips leading blanks and stops at the first character that doesn't belong to
            // the number, so "12 x" reads as 12.
            out = std::stoi(line);
        } catch (const std::invalid_argument&) {
            refuse(n, std::string("an integer (") + what + ")");
        } catch (const std::out_of_range&) {
            outOfRange(n, what);
        }
    }

    void decimal(int n, const char* what, const Bounds& bounds, float& out)
    {
        std::string line;
        if (!text(n, what, line)) {
            return;
        }
        try {
            // stof accepts "nan" and "inf" without throwing, so the bounds check below is what
            // refuses them.
            out = std::stof(line);
        } catch (const std::invalid_argument&) {
            refuse(n, std::string("a decimal number (") + what + ")");
            return;
        } catch (const std::out_of_range&) {
            outOfRange(n, what);
            return;
        }
        // By now out already holds the refused value; the recorded problem is what keeps the
        // record from being used.
        if (!within(out, bounds)) {
            refuse(n, bounds.expected);
        }
    }

    // Returns false for "nil" (exactly those three letters) or a problem.
    bool optionalIndex(int n, const char* what, int& out)
    {
        std::string line;
        // "nil" records no problem, so after a false return only failed() tells an absent model
        // from a bad line.
        if (!text(n, what, line) || line == "nil") {
            return false;
        }
        try {
            // A negative index passes here and is refused later, when makeTemplate compares it
            // with the model table.
            out = std::stoi(line);
            return true;
        } catch (const std::invalid_argument&) {
            refuse(n, std::string("a model index or \"nil\" (") + what + ")");
        } catch (const std::out_of_range&) {
            outOfRange(n, what);
        }
        return false;
    }

private:
    const std::vector<std::string>& lines;
    int firstLine = 1;
};

// Runs through all the lines even after a problem, since later reads then do nothing. The returned
// record is only usable if problem comes back with an empty text.
UnitConfig::Record readRecord(const std::vector<std::string>& lines, int firstLine, DataProblem& problem)
{
    UnitConfig::Record record;
    record.line = firstLine;
    RecordReader reader(lines, firstLine);
    reader.text(kNameLine, "the kind name", record.name);

    int n = kFirstStatLine;
    reader.integer(n++, "hit points", record.hitPoints);
    reader.decimal(n++, "acceleration", kAccelerationBounds, record.acceleration);
    reader.integer(n++, "power", record.power);
    reader.decimal(n++, "range", kRangeBounds, record.range);
    reader.decimal(n++, "cooldown", kCooldownBounds, record.cooldown);
    reader.integer(n++, "projectile tag", record.projectileTag);
    // Remembered because n moves on with the read, and the check below has to name the mass line.
    int massLine = n;
    reader.integer(n++, "mass", record.mass);
    // Mass divides knock-back and crowd pushing.
    if (!reader.failed() && record.mass <= 0) {
        reader.refuse(massLine, "a mass above 0");
    }
    reader.decimal(n++, "radius", kRadiusBounds, record.radius);

    int body = 0;
    reader.integer(kBodyModelLine, "body model index", body);
    // Indices and file lines are pushed in pairs, so entry i of one belongs to entry i of the
    // other. After a failed read a 0 goes in, but that record is dropped.
    record.modelIndices.push_back(body);
    record.modelLines.push_back(reader.fileLine(kBodyModelLine));
    const char* const optionalModels[kHandAndProjectileLines] = {
        "first hand part model index", "second hand part model index", "projectile model index"};
    // Line of the first absent model, 0 while there is none. A failed read sets it too, but then
    // the check that uses it is skipped.
    int firstNil = 0;
    for (int i = 0; i < kHandAndProjectileLines; ++i) {
        int line = kBodyModelLine + 1 + i;
        int index = 0;
        if (reader.optionalIndex(line, optionalModels[i], index)) {
            record.modelIndices.push_back(index);
            record.modelLines.push_back(reader.fileLine(line));
        } else if (firstNil == 0) {
            firstNil = line;
        }
    }
    // A ranged unit fires its fourth model.
    if (!reader.failed() && record.name == "ranged" && record.modelIndices.size() < kModelsOfRanged) {
        // Fewer than four models without a problem means that at least one line was "nil", so
        // firstNil is set here.
        reader.fail(firstNil, "a \"ranged\" kind needs all four models, got \"nil\"");
    }

    const char* const textureNames[4] = {"red texture index", "blue texture index", "red specular texture index",
                                         "blue specular texture index"};
    for (int i = 0; i < 4; ++i) {
        reader.integer(kFirstTextureLine + i, textureNames[i], record.textureIndices[i]);
    }
    const char* const shaderNames[2] = {"shader index", "outline shader index"};
    for (int i = 0; i < 2; ++i) {
        reader.integer(kFirstShaderLine + i, shaderNames[i], record.shaderIndices[i]);
    }
    // Copied out because the reader ends with this function.
    problem = reader.problem;
    return record;
}

// The sign is tested before the cast, which would turn a negative index into a huge one. Only the
// range is checked, not whether the entry is null.
template <typename T> bool inTable(int index, const std::vector<T*>& table)
{
    return index >= 0 && static_cast<std::size_t>(index) < table.size();
}

// Reads, for example, "model index 12 is outside the 9 models"; line is already a file line.
DataProblem outside(int line, const char* what, int index, std::size_t size, const char* tableName)
{
    return DataProblem{kFileName, line,
                       std::string(what) + " " + std::to_string(index) + " is outside the " + std::to_string(size) +
                           " " + tableName};
}
}  // namespace

UnitConfig UnitConfig::parse(const std::string& text)
{
    UnitConfig config;
    std::vector<std::string> lines = splitLines(text);
    // A bad record is skipped whole: the next one always starts 20 lines further on.
    for (std::size_t first = 0; first < lines.size(); first += linesPerRecord) {
        DataProblem problem;
        Record record = readRecord(lines, static_cast<int>(first) + 1, problem);
        if (problem.what.empty()) {
            config.records.push_back(record);
        } else {
            config.problems.push_back(problem);
        }
    }
    return config;
}

// Fills only what the record holds by itself. Models, textures and shaders need the loaded tables
// and are set by makeTemplate.
void UnitConfig::copyStatistics(const Record& record, UnitTemplate& kind)
{
    kind.name = record.name;
    kind.hitPoints = record.hitPoints;
    kind.acceleration = record.acceleration;
    kind.power = record.power;
    kind.range = record.range;
    kind.cooldown = record.cooldown;
    kind.projectileTag = record.projectileTag;
    kind.mass = record.mass;
    kind.radius = record.radius;
}

// Makes all its checks before allocating, so a null return leaves nothing to free and problem says
// why. On success the caller takes over the new template.
UnitTemplate* UnitConfig::makeTemplate(const Record& record, const std::vector<Model*>& models,
                                       const std::vector<Texture*>& textures,
                                       const std::vector<BaseShaderprogram*>& shaders, DataProblem& problem)
{
    for (std::size_t i = 0; i < record.modelIndices.size(); ++i) {
        // A record with fewer lines than indices is reported at its first line instead.
        int line = i < record.modelLines.size() ? record.modelLines[i] : record.line;
        if (!inTable(record.modelIndices[i], models)) {
            problem = outside(line, "model index", record.modelIndices[i], models.size(), "models");
            return nullptr;
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (!inTable(record.textureIndices[i], textures)) {
            problem = outside(record.line + kFirstTextureLine - 1 + i, "texture index", record.textureIndices[i],
                              textures.size(), "textures");
            return nullptr;
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (!inTable(record.shaderIndices[i], shaders)) {
            problem = outside(record.line + kFirstShaderLine - 1 + i, "shader index", record.shaderIndices[i],
                              shaders.size(), "shaders");
            return nullptr;
        }
    }
    // The index was checked above, so the lookup stays inside the table. A null entry also casts
    // to null and is reported as the wrong type.
    auto* shader = dynamic_cast<Shaderprogram*>(shaders[static_cast<std::size_t>(record.shaderIndices[0])]);
    if (shader == nullptr) {
        problem = DataProblem{kFileName, record.line + kFirstShaderLine - 1,
                              "shader " + std::to_string(record.shaderIndices[0]) +
                                  " is not a lit model program (expected a Shaderprogram)"};
        return nullptr;
    }
    auto* outlineShader = dynamic_cast<BackfaceCelShader*>(shaders[static_cast<std::size_t>(record.shaderIndices[1])]);
    if (outlineShader == nullptr) {
        // No "- 1" here, because the outline shader is one line below the first shader.
        problem = DataProblem{kFileName, record.line + kFirstShaderLine,
                              "shader " + std::to_string(record.shaderIndices[1]) +
                                  " is not an outline program (expected a BackfaceCelShader)"};
        return nullptr;
    }

    auto* kind = new UnitTemplate();
    copyStatistics(record, *kind);
    // The list is allocated for this template alone, but the models in it are the table's own,
    // shared with other kinds that name the same index.
    kind->parts = new std::vector<Model*>();
    for (int index : record.modelIndices) {
        kind->parts->push_back(models[static_cast<std::size_t>(index)]);
    }
    kind->redTexture = textures[static_cast<std::size_t>(record.textureIndices[0])];
    kind->blueTexture = textures[static_cast<std::size_t>(record.textureIndices[1])];
    kind->redSpecular = textures[static_cast<std::size_t>(record.textureIndices[2])];
    kind->blueSpecular = textures[static_cast<std::size_t>(record.textureIndices[3])];
    kind->shader = shader;
    kind->outlineShader = outlineShader;
    return kind;
}

std::vector<UnitTemplate*>* UnitConfig::load(const std::string& path, const std::vector<Model*>& models,
                                             const std::vector<Texture*>& textures,
                                             const std::vector<BaseShaderprogram*>& shaders)
{
    // Never returns null: an unreadable file gives an empty list. The list and its templates pass
    // to the caller.
    auto* templates = new std::vector<UnitTemplate*>();
    std::string text;
    if (!readDataFile(path, text)) {
        return templates;
    }
    std::vector<std::string> problems;
    *templates = build(text, models, textures, shaders, problems);
    // Problems are only printed; the kinds that could be built are still returned.
    for (const std::string& problem : problems) {
        std::cout << problem << "\n";
    }
    std::cout.flush();
    return templates;
}

// Keeps the file's order among the kinds it can build. A kind's index is its position in this
// list, so a dropped record moves the later ones down: without the second of five, the fifth lands
// at index 3.
std::vector<UnitTemplate*> UnitConfig::build(const std::string& text, const std::vector<Model*>& models,
                                             const std::vector<Texture*>& textures,
                                             const std::vector<BaseShaderprogram*>& shaders,
                                             std::vector<std::string>& problems)
{
    std::vector<UnitTemplate*> templates;
    UnitConfig config = parse(text);
    // Parsing problems all come before table problems, so the messages need not follow the order
    // of file lines.
    for (const DataProblem& problem : config.problems) {
        problems.push_back(problem.message());
    }
    for (const Record& record : config.records) {
        DataProblem problem;
        UnitTemplate* kind = makeTemplate(record, models, textures, shaders, problem);
        if (kind != nullptr) {
            templates.push_back(kind);
        } else {
            problems.push_back(problem.message());
        }
    }
    return templates;
}
