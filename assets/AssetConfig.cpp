/*
 * Turns the text of an asset list into ordered lists of entries, then builds textures, models and
 * shader programs from them. parse walks the lines with one index, next, which the code for each
 * section moves past that section's lines; far-model lines are collected on the way and judged by
 * checkFarModels after the last line. A malformed shader or far-model entry is recorded as a
 * problem with its line number, and reading goes on. load pushes one result per entry, so a
 * position in a list is also the position in the built table; far models are instead attached to
 * models already built.
 */
#include "assets/AssetConfig.h"

#include <cstdio>

#include <GL/glew.h>

#include "base/DataPath.h"
#include "base/DataText.h"
#include "base/LoadingSteps.h"
#include "render/BackfaceCelShader.h"
#include "render/Model.h"
#include "render/ModelLoader.h"
#include "render/ProgramBuilder.h"
#include "render/Shaderprogram.h"
#include "render/ShadowMappingShader.h"
#include "render/Texture.h"

namespace {

const char* const kEndLine = "end";

enum class Section { None, Textures, Speculars, Models, Shader, Cards, FarModels };

struct Header {
    const char* line;
    Section section;
};

// Looked up in both directions, by sectionOf for a line's section and by headerOf for the text of
// a problem, so a header is spelled in one place only. sectionHeaders returns the lines in this
// order.
const Header kHeaders[] = {
    {"Textures:", Section::Textures}, {"Speculars:", Section::Speculars}, {"Models:", Section::Models},
    {"Shader:", Section::Shader},     {"Cards:", Section::Cards},         {"Far models:", Section::FarModels},
};

// Model numbers longer than this are out of range whatever the table holds.
const std::size_t kLongestModelNumber = 9;

// Splits "<digits> <path>"; false for any other line.
bool splitFarLine(const std::string& line, std::string& number, std::string& path)
{
    // Only the first space separates, so the path may hold spaces of its own: "1 \Models\basic
    // unit far.obj" has its space at 1 and gives "1" and "\Models\basic unit far.obj".
    const std::size_t space = line.find(' ');
    // Refuses a line that starts with a space, has none, or has nothing after it. For "12 " the
    // space is at 2 and the size is 3, so 2 + 1 >= 3 refuses it.
    if (space == 0 || space == std::string::npos || space + 1 >= line.size())
        return false;
    for (std::size_t i = 0; i < space; ++i) {
        // A sign is refused along with letters, so "-1 x" never becomes a negative model number.
        if (line[i] < '0' || line[i] > '9')
            return false;
    }
    number = line.substr(0, space);
    path = line.substr(space + 1);
    return true;
}

Section sectionOf(const std::string& line)
{
    for (const Header& header : kHeaders) {
        if (line == header.line)
            return header.section;
    }
    return Section::None;
}

const char* headerOf(Section section)
{
    for (const Header& header : kHeaders) {
        if (header.section == section)
            return header.line;
    }
    return "";
}

// What a section of single-line entries that the file ends inside keeps, in the words of its problem.
std::string unclosedSection(Section section, std::size_t read)
{
    return "expected \"end\" to close the \"" + std::string(headerOf(section)) +
        "\" section before the end of the file; its " + std::to_string(read) + " entries are kept";
}

// The texture is handed back whatever comes of load, so an entry whose picture fails still fills
// its slot and later entries keep their indices. The caller owns it.
Texture* loadTexture(const std::string& path)
{
    Texture* texture = new Texture();
    texture->load(path);
    return texture;
}

}  // namespace

AssetConfig::ShaderKind AssetConfig::kindOfTag(const std::string& tag)
{
    if (tag == "dl")
        return ShaderKind::Lit;
    if (tag == "sch")
        return ShaderKind::ShadowMapping;
    if (tag == "bf")
        return ShaderKind::BackfaceCel;
    return ShaderKind::Unknown;
}

std::vector<std::string> AssetConfig::sectionHeaders()
{
    std::vector<std::string> headers;
    for (const Header& header : kHeaders)
        headers.push_back(header.line);
    return headers;
}

AssetConfig AssetConfig::parse(const std::string& fileName, const std::string& text)
{
    AssetConfig config;
    const std::vector<std::string> lines = splitLines(text);
    const size_t count = lines.size();
    size_t next = 0;

    while (next < count) {
        const int headerLine = static_cast<int>(next) + 1;
        const Section section = sectionOf(lines[next]);
        ++next;
        // Anything that is not exactly a header is passed over silently.
        if (section == Section::None)
            continue;

        if (section == Section::FarModels) {
            config.parseFarModels(lines, next, headerLine, fileName);
            continue;
        }

        if (section == Section::Shader) {
            while (true) {
                if (next >= count) {
                    config.problems.push_back({fileName, headerLine,
                                               "expected \"end\" to close the \"Shader:\" section before the end "
                                               "of the file; its entries so far are kept"});
                    break;
                }
                const int entryLine = static_cast<int>(next) + 1;
                // Only an entry's first line can close the section; its other two lines are a path and a tag whatever they read.
                if (lines[next] == kEndLine) {
                    ++next;
                    break;
                }
                if (next + 2 >= count) {
                    config.problems.push_back({fileName, entryLine,
                                               "expected a shader entry of three lines (vertex shader, fragment "
                                               "shader, tag), the file ends first; the entry is dropped"});
                    next = count;
                    break;
                }
                ShaderEntry entry;
                entry.line = entryLine;
                entry.vertexPath = lines[next];
                entry.fragmentPath = lines[next + 1];
                entry.tag = lines[next + 2];
                next += 3;
                if (kindOfTag(entry.tag) == ShaderKind::Unknown) {
                    // The tag is the third line of the entry, hence entryLine + 2. The entry is
                    // not yet in the list, so the list's size is the very number this shader is
                    // about to get.
                    config.problems.push_back({fileName, entryLine + 2,
                                               "expected a shader tag \"dl\", \"sch\" or \"bf\", got " +
                                                   quotedLine(entry.tag) + "; shader " +
                                                   std::to_string(config.shaders.size()) +
                                                   " is left empty so later shaders keep their numbers"});
                }
                config.shaders.push_back(entry);
            }
            continue;
        }

        // Textures is the default because None, FarModels and Shader have all been dealt with
        // above. Entries are appended, so a second section with the same header continues the
        // numbering of the first.
        std::vector<Entry>* list = &config.textures;
        if (section == Section::Speculars)
            list = &config.speculars;
        else if (section == Section::Models)
            list = &config.models;
        else if (section == Section::Cards)
            list = &config.cards;

        size_t read = 0;
        while (true) {
            if (next >= count) {
                config.problems.push_back({fileName, headerLine, unclosedSection(section, read)});
                break;
            }
            const int entryLine = static_cast<int>(next) + 1;
            const std::string& line = lines[next];
            ++next;
            // Nothing but "end" closes the section. If it is forgotten, the next header is stored
            // as a path like any other line, and so is what follows, until an "end" or the end of
            // the file.
            if (line == kEndLine)
                break;
            // An empty line is an entry too: it fails to load but keeps the indices of later entries.
            list->push_back(Entry{entryLine, line});
            ++read;
        }
    }
    // Must wait until here: "Far models:" may stand before "Models:", and a later "Models:"
    // section can still add models, so the count is final only now.
    config.checkFarModels(fileName);
    config.fileName = fileName;
    return config;
}

// A member rather than a loop inside parse because its lines need splitting and checking. It moves
// the caller's next, so parse resumes on the line after "end". Skipped lines do not count in read,
// so the problem for an unclosed section gives only the entries taken.
void AssetConfig::parseFarModels(const std::vector<std::string>& lines, std::size_t& next, int headerLine,
                                 const std::string& fileName)
{
    const std::size_t count = lines.size();
    std::size_t read = 0;
    while (true) {
        if (next >= count) {
            problems.push_back({fileName, headerLine, unclosedSection(Section::FarModels, read)});
            return;
        }
        const int entryLine = static_cast<int>(next) + 1;
        const std::string& line = lines[next];
        ++next;
        if (line == kEndLine)
            return;
        std::string number;
        std::string path;
        if (!splitFarLine(line, number, path)) {
            problems.push_back({fileName, entryLine,
                                "expected a model number, a space and the far model's path, got " + quotedLine(line) +
                                    "; the line is skipped"});
            continue;
        }
        // Keeps std::stoi below from throwing: nine digits reach 999999999 at most, which fits a
        // 32-bit int, while ten could exceed 2147483647. Leading zeros count as digits, so
        // "0000000001" is skipped too.
        if (number.size() > kLongestModelNumber) {
            problems.push_back({fileName, entryLine,
                                "expected a model number of at most " + std::to_string(kLongestModelNumber) +
                                    " digits, got " + number + "; the line is skipped"});
            continue;
        }
        // Whether the number names a model is judged once the whole file is read.
        farModels.push_back(FarEntry{entryLine, std::stoi(number), path});
        ++read;
    }
}

void AssetConfig::checkFarModels(const std::string& fileName)
{
    std::vector<FarEntry> kept;
    for (const FarEntry& entry : farModels) {
        const std::string number = std::to_string(entry.model);
        // The number was read from digits alone, so it is not negative and the cast keeps its
        // value. With 3 models, 2 is the last number accepted and 3 is reported.
        if (static_cast<std::size_t>(entry.model) >= models.size()) {
            problems.push_back({fileName, entry.line,
                                "model number " + number + " is outside the " + std::to_string(models.size()) +
                                    " models; the line is skipped"});
            continue;
        }
        const FarEntry* earlier = nullptr;
        // Compares with the accepted entries only, so the first valid line for a model wins and
        // kept never holds two for one model. For models 1, 2, 1 the third line is dropped and its
        // problem names the line of the first.
        for (const FarEntry& other : kept) {
            if (other.model == entry.model)
                earlier = &other;
        }
        if (earlier != nullptr) {
            problems.push_back({fileName, entry.line,
                                "model " + number + " already has its far model on line " +
                                    std::to_string(earlier->line) + "; the line is skipped"});
            continue;
        }
        kept.push_back(entry);
    }
    farModels = kept;
}

BaseShaderprogram* AssetConfig::buildShader(const ShaderEntry& entry, const std::string& baseDirectory)
{
    const ShaderKind kind = kindOfTag(entry.tag);
    // The null goes into the shader table as it is, which keeps the numbers of later shaders
    // unchanged.
    if (kind == ShaderKind::Unknown)
        return nullptr;

    BaseShaderprogram* program = nullptr;
    if (kind == ShaderKind::Lit)
        program = new Shaderprogram();
    else if (kind == ShaderKind::ShadowMapping)
        program = new ShadowMappingShader();
    else
        program = new BackfaceCelShader();

    // A stage that failed to load or a failed link still leaves a program in the slot.
    buildProgram(program,
                 {{baseDirectory + entry.vertexPath, GL_VERTEX_SHADER},
                  {baseDirectory + entry.fragmentPath, GL_FRAGMENT_SHADER}});
    return program;
}

AssetConfig::Tables AssetConfig::load(const std::string& baseDirectory) const
{
    Tables tables;
    for (const Entry& entry : textures)
        tables.textures.push_back(loadTexture(baseDirectory + entry.path));
    for (const Entry& entry : speculars)
        tables.speculars.push_back(loadTexture(baseDirectory + entry.path));
    LoadingSteps::done("asset file: unit pictures", "pictures");
    for (const Entry& entry : models)
        tables.models.push_back(loadModel(baseDirectory + entry.path));
    for (const FarEntry& entry : farModels) {
        // The index holds because the loop above pushed one model for each entry and
        // checkFarModels dropped numbers beyond them. The models therefore have to be built before
        // this loop.
        Model* model = tables.models[static_cast<std::size_t>(entry.model)];
        ModelTriangles triangles;
        // A file that reads but holds no triangles counts as a failure too, so a model does not
        // get an empty far version that would make it vanish at a distance.
        if (!readModelFile(baseDirectory + entry.path, triangles) || triangles.positions.empty()) {
            std::printf("%s line %d: cannot load the far model %s; model %d is drawn as it is at every distance\n",
                        fileName.c_str(), entry.line, quotedLine(entry.path).c_str(), entry.model);
            std::fflush(stdout);
            continue;
        }
        model->farVersion = makeModel(triangles);
    }
    LoadingSteps::done("asset file: models", "models");
    for (const ShaderEntry& entry : shaders)
        tables.shaders.push_back(buildShader(entry, baseDirectory));
    LoadingSteps::done("asset file: programs", "shaders");
    for (const Entry& entry : cards)
        tables.cards.push_back(loadTexture(baseDirectory + entry.path));
    LoadingSteps::done("asset file: card pictures", "pictures");
    return tables;
}
