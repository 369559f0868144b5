#include "sim/DataCheck.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

#include <IL/il.h>

#include "base/DataFiles.h"
#include "base/DataPath.h"
#include "base/DataText.h"
#include "base/ScreenSize.h"
#include "app/World.h"
#include "assets/AssetConfig.h"
#include "audio/SoundFile.h"
#include "audio/SoundTable.h"
#include "game/UnitConfig.h"
#include "game/UnitTemplate.h"
#include "render/ModelLoader.h"
#include "render/PictureFile.h"
#include "sim/DataWarnings.h"
#include "sim/OfflineShaderCheck.h"
#include "app/RulesData.h"
#include "ui/InterfaceLayout.h"

namespace {

// The largest picture side the checker accepts, for want of a GL context to ask.
constexpr std::int64_t kLargestCheckedSide = 16384;

// The layout is judged for the game's default window.
const int kWindowWidth = ScreenSize::defaultWidth;
const int kWindowHeight = ScreenSize::defaultHeight;

bool hasPictureExtension(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension == "png" || extension == "bmp";
}

class Checker {
public:
    Checker(const std::string& root, DataCheck& report) : directory(root), check(report) {}

    bool readText(const char* dataPath, std::string& text)
    {
        if (!readDataFile(directory + nativePath(dataPath), text)) {
            check.problems.push_back(fileNameOf(dataPath) + ": cannot open \"" + dataPath + "\"");
            return false;
        }
        ++check.files;
        return true;
    }

    // Where a data path lies under the checked directory.
    std::string pathOf(const std::string& dataPath) const
    {
        // Data paths start with a separator, but for the font's, which is relative all the same.
        const std::string separator = !dataPath.empty() && dataPath[0] == '\\' ? "" : "/";
        return directory + separator + nativePath(dataPath);
    }

    // A file named by data (prefix names who names it: "assetconfig.txt line 5: " or ""). Pictures must decode as
    // the game decodes them, models must import with triangles as the game imports them; other files must open and
    // hold something.
    void asset(const std::string& dataPath, const std::string& prefix, bool model = false)
    {
        if (!seen.insert(prefix + dataPath).second)
            return;
        const std::string path = pathOf(dataPath);
        const std::string who = prefix.empty() ? fileNameOf(dataPath) + ": " : prefix;
        std::ifstream file(path, std::ios::binary);
        if (!file || file.peek() == std::ifstream::traits_type::eof()) {
            check.problems.push_back(who +
                                     (file ? "\"" + dataPath + "\" is empty" : "cannot open \"" + dataPath + "\""));
            return;
        }
        ++check.files;
        if (hasPictureExtension(dataPath) && !decodes(path))
            check.problems.push_back(who + "\"" + dataPath + "\" does not decode as a picture");
        if (model) {
            ModelTriangles triangles;
            if (!importModelFile(path, triangles))
                check.problems.push_back(who + "\"" + dataPath +
                                         "\" does not load as a model; the game prints \"Couldn't load model \" and "
                                         "draws nothing for it");
            else if (triangles.positions.empty())
                check.problems.push_back(who + "\"" + dataPath +
                                         "\" holds no mesh of more than 3 faces, so the game draws nothing for it");
        }
    }

    // A shader program the game builds, compiled and linked as a driver would; each source is a data path and its
    // stage. Sources that do not open are reported by asset.
    void program(const std::vector<std::pair<std::string, OfflineShaderCheck::Stage>>& stages)
    {
        std::string key;
        std::vector<OfflineShaderCheck::Source> sources;
        for (const auto& stage : stages) {
            key += stage.first + "|";
            sources.push_back({stage.first, pathOf(stage.first), stage.second});
        }
        if (!programs.insert(key).second)
            return;
        for (const std::string& error : OfflineShaderCheck::errors(sources))
            check.problems.push_back(error);
    }

    static bool decodes(const std::string& path)
    {
        ILuint image = 0;
        ilGenImages(1, &image);
        ilBindImage(image);
        // Without a GL context the checker takes the largest texture side common GL implementations give.
        const bool loaded = PictureFile::load(path, kLargestCheckedSide);
        ilDeleteImages(1, &image);
        return loaded;
    }

private:
    std::string directory;
    DataCheck& check;
    std::set<std::string> seen;
    std::set<std::string> programs;
};

std::string at(const std::string& fileName, int line)
{
    return fileName + " line " + std::to_string(line) + ": ";
}

// The game's problems name the program classes a unit record's shader lines need; a modder knows the asset file's
// tags instead.
std::string inTagWords(std::string problem)
{
    const std::pair<const char*, const char*> words[] = {
        {"(expected a Shaderprogram)", "(expected an entry tagged \"dl\" in assetconfig.txt's \"Shader:\" section)"},
        {"(expected a BackfaceCelShader)",
         "(expected an entry tagged \"bf\" in assetconfig.txt's \"Shader:\" section)"},
    };
    for (const auto& word : words) {
        const std::size_t found = problem.find(word.first);
        if (found != std::string::npos)
            problem.replace(found, std::string(word.first).size(), word.second);
    }
    return problem;
}

// A problem of fileName past its last line (the reader asked for a line the file does not have) is told at the
// last line instead, saying which line the game counted.
std::string withinFile(const std::string& problem, const std::string& fileName, int lineCount)
{
    const std::string prefix = fileName + " line ";
    if (problem.rfind(prefix, 0) != 0)
        return problem;
    const std::size_t colon = problem.find(": ", prefix.size());
    if (colon == std::string::npos)
        return problem;
    const int line = std::atoi(problem.substr(prefix.size(), colon - prefix.size()).c_str());
    if (line <= lineCount)
        return problem;
    const int last = lineCount > 0 ? lineCount : 1;
    return at(fileName, last) + "the file ends at line " + std::to_string(lineCount) +
        ", where the game looks for line " + std::to_string(line) + ": " + problem.substr(colon + 2);
}

using Stage = OfflineShaderCheck::Stage;

}  // namespace

DataCheck DataCheck::run(const std::string& directory)
{
    DataCheck check;
    std::error_code unknown;
    if (!std::filesystem::is_directory(directory, unknown)) {
        check.folderMissing = true;
        return check;
    }
    Checker checker(directory, check);

    // The asset file and everything it names.
    const std::string assetFile = fileNameOf(DataFiles::assetConfig);
    std::string text;
    if (checker.readText(DataFiles::assetConfig, text)) {
        const AssetConfig assets = AssetConfig::parse(assetFile, text);
        for (const auto* list : {&assets.textures, &assets.speculars, &assets.cards}) {
            for (const AssetConfig::Entry& entry : *list)
                checker.asset(entry.path, at(assetFile, entry.line));
        }
        for (const AssetConfig::Entry& entry : assets.models)
            checker.asset(entry.path, at(assetFile, entry.line), true);
        for (const AssetConfig::FarEntry& entry : assets.farModels)
            checker.asset(entry.path, at(assetFile, entry.line), true);
        for (const AssetConfig::ShaderEntry& entry : assets.shaders) {
            checker.asset(entry.vertexPath, at(assetFile, entry.line));
            checker.asset(entry.fragmentPath, at(assetFile, entry.line + 1));
            // Entries of unknown tags are reported by the asset file's reader and never built.
            if (AssetConfig::kindOfTag(entry.tag) != AssetConfig::ShaderKind::Unknown)
                checker.program({{entry.vertexPath, Stage::Vertex}, {entry.fragmentPath, Stage::Fragment}});
        }
        for (const DataProblem& warning : DataWarnings::assetFile(assetFile, text))
            check.warnings.push_back(warning.message());
    }
    const int assetLines = static_cast<int>(splitLines(text).size());

    // The asset file's own problems and the unit file's, as the game prints them, in its order.
    const std::unique_ptr<RulesData> rules = RulesData::load(directory);
    const std::string unitFile = fileNameOf(DataFiles::unitConfig);
    const bool unitFileRead = checker.readText(DataFiles::unitConfig, text);
    const int unitLines = unitFileRead ? static_cast<int>(splitLines(text).size()) : 0;
    for (const std::string& problem : rules->problems)
        check.problems.push_back(
            inTagWords(withinFile(withinFile(problem, unitFile, unitLines), assetFile, assetLines)));
    if (unitFileRead) {
        for (const DataProblem& warning : DataWarnings::unitFile(unitFile, text))
            check.warnings.push_back(warning.message());
    }
    World world(World::NoLoading{});
    rules->prepare(world);
    const std::string refusal = world.matchRefusal();
    if (!refusal.empty())
        check.problems.push_back("Cannot start a match: " + refusal);
    if (unitFileRead) {
        // Matches end when a kind named "ancient" falls; the fifth kind is each team's.
        const UnitConfig config = UnitConfig::parse(text);
        if (world.templateCount() > World::ancientKind) {
            const UnitTemplate* ancient = (*world.unitTemplates)[World::ancientKind];
            if (ancient->name != "ancient") {
                // When every record became a kind, the fifth kind is the fifth record, whose name is on its line 2.
                const bool allBuilt = config.records.size() == static_cast<std::size_t>(world.templateCount());
                const std::string where =
                    allBuilt ? at(unitFile, config.records[World::ancientKind].line + 1) : unitFile + ": ";
                check.problems.push_back(where +
                                         "the fifth unit kind is the ancient each team defends; expected the name "
                                         "\"ancient\", got \"" +
                                         ancient->name + "\"");
            }
        }
    }
    world.releaseAll();

    // The layout file, its pictures and its picture program.
    const std::string layoutFile = fileNameOf(DataFiles::layout);
    if (checker.readText(DataFiles::layout, text)) {
        const InterfaceLayout layout = InterfaceLayout::parse(layoutFile, text, kWindowWidth, kWindowHeight);
        const int layoutLines = static_cast<int>(splitLines(text).size());
        for (const DataProblem& problem : layout.problems)
            check.problems.push_back(withinFile(problem.message(), layoutFile, layoutLines));
        for (const DataProblem& warning : DataWarnings::layoutFile(layoutFile, text))
            check.warnings.push_back(warning.message());
        checker.asset(layout.fragmentShaderPath,
                      layout.fragmentShaderPath == InterfaceLayout::defaultFragmentShader ? std::string()
                                                                                          : at(layoutFile, 1));
        checker.asset(layout.vertexShaderPath,
                      layout.vertexShaderPath == InterfaceLayout::defaultVertexShader ? std::string()
                                                                                      : at(layoutFile, 2));
        for (const InterfaceLayout::Block& block : layout.blocks)
            checker.asset(block.picturePath, at(layoutFile, block.pictureLine));
        checker.program({{layout.vertexShaderPath, Stage::Vertex}, {layout.fragmentShaderPath, Stage::Fragment}});
    }

    // Everything the game opens by its own fixed names.
    const std::set<std::string> fixedModels = {DataFiles::treeModel, DataFiles::suzanneModel, DataFiles::bodyModel,
                                               DataFiles::swordModel, DataFiles::shieldModel};
    for (const char* path : DataFiles::fixedAssets)
        checker.asset(path, std::string(), fixedModels.count(path) != 0);
    // The programs the game builds from fixed names.
    checker.program({{DataFiles::textVertexShader, Stage::Vertex}, {DataFiles::textFragmentShader, Stage::Fragment}});
    checker.program({{DataFiles::litVertexShader, Stage::Vertex}, {DataFiles::litFragmentShader, Stage::Fragment}});
    checker.program(
        {{DataFiles::outlineVertexShader, Stage::Vertex}, {DataFiles::outlineFragmentShader, Stage::Fragment}});
    checker.program(
        {{DataFiles::heightmapVertexShader, Stage::Vertex}, {DataFiles::heightmapFragmentShader, Stage::Fragment}});
    checker.program({{DataFiles::tessellationVertexShader, Stage::Vertex},
                     {DataFiles::tessellationControlShader, Stage::TessControl},
                     {DataFiles::tessellationEvaluationShader, Stage::TessEvaluation},
                     {DataFiles::tessellationFragmentShader, Stage::Fragment}});
    checker.program(
        {{DataFiles::shadowVertexShader, Stage::Vertex}, {DataFiles::shadowFragmentShader, Stage::Fragment}});
    // The battle's sounds, read as the game reads them.
    for (const SoundEntry& entry : kSoundTable) {
        const std::string dataPath = soundDataPath(entry);
        const SoundFile sound = SoundFile::read(directory + nativePath(dataPath));
        if (sound.usable())
            ++check.files;
        else
            check.problems.push_back(std::string(entry.file) + ": \"" + dataPath +
                                     "\" could not be read: " + sound.problem);
    }
    if (rules->heights().empty())
        check.problems.push_back(fileNameOf(DataFiles::heightmap) +
                                 ": gives no height grid, so every unit walks at the lowest height");
    return check;
}

std::string DataCheck::summary(const std::string& directory) const
{
    if (folderMissing)
        return "check: there is no folder " + directory;
    const std::string files = std::to_string(this->files) + " file" + (this->files == 1 ? "" : "s") + " read";
    const std::string warned = warnings.empty()
        ? std::string()
        : ", " + std::to_string(warnings.size()) + " warning" + (warnings.size() == 1 ? "" : "s");
    if (problems.empty())
        return "check: no problems" + warned + " in " + directory + " (" + files + ")";
    return "check: " + std::to_string(problems.size()) + " problem" + (problems.size() == 1 ? "" : "s") + warned +
        " in " + directory + " (" + files + ")";
}
