#include "game/UnitConfig.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "app/DataPath.h"
#include "game/UnitTemplate.h"
#include "render/BackfaceCelShader.h"
#include "render/BaseShaderprogram.h"
#include "render/Shaderprogram.h"

namespace {
const char* const fileName = "unitconfig.txt";

// Lines of one record, counted from 1 at its separator.
constexpr int nameLine = 2;
constexpr int firstStatLine = 3;
constexpr int bodyModelLine = 11;
constexpr int firstTextureLine = 15;
constexpr int firstShaderLine = 19;
constexpr int handAndProjectileLines = 3;
constexpr int modelsOfRanged = 4;

std::vector<std::string> splitLines(const std::string& text)
{
    // A final line break ends the last line; it does not start an empty one.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        // Files written with CR LF read the same as plain LF.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::string where(int line)
{
    return std::string(fileName) + " line " + std::to_string(line) + ": ";
}

// Reads one record line by line; the first problem is kept and every later read fails quietly.
class RecordReader {
public:
    RecordReader(const std::vector<std::string>& lines, int firstLine) : lines(lines), firstLine(firstLine) {}

    std::string problem;

    // File line number of the record's line n (1 = separator).
    int fileLine(int n) const { return firstLine + n - 1; }

    bool text(int n, const char* what, std::string& out)
    {
        if (!problem.empty()) {
            return false;
        }
        std::size_t index = static_cast<std::size_t>(fileLine(n) - 1);
        if (index >= lines.size()) {
            problem = where(fileLine(n)) + "the file ends inside a record (expected " + what + ")";
            return false;
        }
        out = lines[index];
        return true;
    }

    void integer(int n, const char* what, int& out)
    {
        std::string line;
        if (!text(n, what, line)) {
            return;
        }
        try {
            out = std::stoi(line);
        } catch (const std::invalid_argument&) {
            problem = where(fileLine(n)) + "expected an integer (" + what + "), got \"" + line + "\"";
        } catch (const std::out_of_range&) {
            problem = where(fileLine(n)) + "number out of range (" + what + "), got \"" + line + "\"";
        }
    }

    void decimal(int n, const char* what, float& out)
    {
        std::string line;
        if (!text(n, what, line)) {
            return;
        }
        try {
            out = std::stof(line);
        } catch (const std::invalid_argument&) {
            problem = where(fileLine(n)) + "expected a decimal number (" + what + "), got \"" + line + "\"";
        } catch (const std::out_of_range&) {
            problem = where(fileLine(n)) + "number out of range (" + what + "), got \"" + line + "\"";
        }
    }

    // Returns false for "nil" (exactly those three letters) or a problem.
    bool optionalIndex(int n, const char* what, int& out)
    {
        std::string line;
        if (!text(n, what, line) || line == "nil") {
            return false;
        }
        try {
            out = std::stoi(line);
            return true;
        } catch (const std::invalid_argument&) {
            problem = where(fileLine(n)) + "expected a model index or \"nil\" (" + what + "), got \"" + line + "\"";
        } catch (const std::out_of_range&) {
            problem = where(fileLine(n)) + "number out of range (" + what + "), got \"" + line + "\"";
        }
        return false;
    }

private:
    const std::vector<std::string>& lines;
    int firstLine = 1;
};

UnitConfig::Record readRecord(const std::vector<std::string>& lines, int firstLine, std::string& problem)
{
    UnitConfig::Record record;
    record.line = firstLine;
    RecordReader reader(lines, firstLine);
    reader.text(nameLine, "the kind name", record.name);

    int n = firstStatLine;
    reader.integer(n++, "hit points", record.hitPoints);
    reader.decimal(n++, "acceleration", record.acceleration);
    reader.integer(n++, "power", record.power);
    reader.decimal(n++, "range", record.range);
    reader.decimal(n++, "cooldown", record.cooldown);
    reader.integer(n++, "projectile tag", record.projectileTag);
    int massLine = n;
    reader.integer(n++, "mass", record.mass);
    // Mass divides knock-back and crowd pushing.
    if (reader.problem.empty() && record.mass <= 0) {
        reader.problem = where(reader.fileLine(massLine)) + "expected a mass above 0, got \"" +
            lines[static_cast<std::size_t>(reader.fileLine(massLine) - 1)] + "\"";
    }
    reader.decimal(n++, "radius", record.radius);

    int body = 0;
    reader.integer(bodyModelLine, "body model index", body);
    record.modelIndices.push_back(body);
    record.modelLines.push_back(reader.fileLine(bodyModelLine));
    const char* const optionalModels[handAndProjectileLines] = {
        "first hand part model index", "second hand part model index", "projectile model index"};
    int firstNil = 0;
    for (int i = 0; i < handAndProjectileLines; ++i) {
        int line = bodyModelLine + 1 + i;
        int index = 0;
        if (reader.optionalIndex(line, optionalModels[i], index)) {
            record.modelIndices.push_back(index);
            record.modelLines.push_back(reader.fileLine(line));
        } else if (firstNil == 0) {
            firstNil = line;
        }
    }
    // A ranged unit fires its fourth model.
    if (reader.problem.empty() && record.name == "ranged" && record.modelIndices.size() < modelsOfRanged) {
        reader.problem = where(reader.fileLine(firstNil)) + "a \"ranged\" kind needs all four models, got \"nil\"";
    }

    const char* const textureNames[4] = {"red texture index", "blue texture index", "red specular texture index",
                                         "blue specular texture index"};
    for (int i = 0; i < 4; ++i) {
        reader.integer(firstTextureLine + i, textureNames[i], record.textureIndices[i]);
    }
    const char* const shaderNames[2] = {"shader index", "outline shader index"};
    for (int i = 0; i < 2; ++i) {
        reader.integer(firstShaderLine + i, shaderNames[i], record.shaderIndices[i]);
    }
    problem = reader.problem;
    return record;
}

template <typename T> bool inTable(int index, const std::vector<T*>& table)
{
    return index >= 0 && static_cast<std::size_t>(index) < table.size();
}

std::string outside(int line, const char* what, int index, std::size_t size, const char* tableName)
{
    return where(line) + what + " " + std::to_string(index) + " is outside the " + std::to_string(size) + " " +
        tableName;
}
}  // namespace

UnitConfig UnitConfig::parse(const std::string& text)
{
    UnitConfig config;
    std::vector<std::string> lines = splitLines(text);
    // A bad record is skipped whole: the next one always starts 20 lines further on.
    for (std::size_t first = 0; first < lines.size(); first += linesPerRecord) {
        std::string problem;
        Record record = readRecord(lines, static_cast<int>(first) + 1, problem);
        if (problem.empty()) {
            config.records.push_back(record);
        } else {
            config.problems.push_back(problem);
        }
    }
    return config;
}

UnitTemplate* UnitConfig::makeTemplate(const Record& record, const std::vector<Model*>& models,
                                       const std::vector<Texture*>& textures,
                                       const std::vector<BaseShaderprogram*>& shaders, std::string& problem)
{
    for (std::size_t i = 0; i < record.modelIndices.size(); ++i) {
        int line = i < record.modelLines.size() ? record.modelLines[i] : record.line;
        if (!inTable(record.modelIndices[i], models)) {
            problem = outside(line, "model index", record.modelIndices[i], models.size(), "models");
            return nullptr;
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (!inTable(record.textureIndices[i], textures)) {
            problem = outside(record.line + firstTextureLine - 1 + i, "texture index", record.textureIndices[i],
                              textures.size(), "textures");
            return nullptr;
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (!inTable(record.shaderIndices[i], shaders)) {
            problem = outside(record.line + firstShaderLine - 1 + i, "shader index", record.shaderIndices[i],
                              shaders.size(), "shaders");
            return nullptr;
        }
    }
    auto* shader = dynamic_cast<Shaderprogram*>(shaders[static_cast<std::size_t>(record.shaderIndices[0])]);
    if (shader == nullptr) {
        problem = where(record.line + firstShaderLine - 1) + "shader " + std::to_string(record.shaderIndices[0]) +
            " is not a lit model program (expected a Shaderprogram)";
        return nullptr;
    }
    auto* outlineShader = dynamic_cast<BackfaceCelShader*>(shaders[static_cast<std::size_t>(record.shaderIndices[1])]);
    if (outlineShader == nullptr) {
        problem = where(record.line + firstShaderLine) + "shader " + std::to_string(record.shaderIndices[1]) +
            " is not an outline program (expected a BackfaceCelShader)";
        return nullptr;
    }

    auto* kind = new UnitTemplate();
    kind->name = record.name;
    kind->hitPoints = record.hitPoints;
    kind->acceleration = record.acceleration;
    kind->power = record.power;
    kind->range = record.range;
    kind->cooldown = record.cooldown;
    kind->projectileTag = record.projectileTag;
    kind->mass = record.mass;
    kind->radius = record.radius;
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
    auto* templates = new std::vector<UnitTemplate*>();
    std::ifstream file(nativePath(path), std::ios::binary);
    if (!file) {
        return templates;
    }
    std::ostringstream content;
    content << file.rdbuf();
    UnitConfig config = parse(content.str());
    for (const std::string& problem : config.problems) {
        std::cout << problem << "\n";
    }
    for (const Record& record : config.records) {
        std::string problem;
        UnitTemplate* kind = makeTemplate(record, models, textures, shaders, problem);
        if (kind != nullptr) {
            templates->push_back(kind);
        } else {
            std::cout << problem << "\n";
        }
    }
    std::cout.flush();
    return templates;
}
