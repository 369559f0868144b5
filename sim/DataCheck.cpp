#include "sim/DataCheck.h"

#include <fstream>
#include <set>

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
#include "render/PictureFile.h"
#include "app/RulesData.h"
#include "ui/InterfaceLayout.h"

namespace {

// The largest picture side the checker accepts, for want of a GL context to ask.
constexpr std::int64_t kLargestCheckedSide = 16384;

// The layout is judged for the game's default window.
const int kWindowWidth = 1280;
const int kWindowHeight = 720;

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

    // A file named by data (prefix names who names it: "assetconfig.txt line 5: " or ""). Pictures must decode as
    // the game decodes them; other files must open and hold something.
    void asset(const std::string& dataPath, const std::string& prefix)
    {
        if (!seen.insert(prefix + dataPath).second)
            return;
        // Data paths start with a separator, but for the font's, which is relative all the same.
        const std::string separator = !dataPath.empty() && dataPath[0] == '\\' ? "" : "/";
        const std::string path = directory + separator + nativePath(dataPath);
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
};

std::string at(const std::string& fileName, int line)
{
    return fileName + " line " + std::to_string(line) + ": ";
}

}  // namespace

DataCheck DataCheck::run(const std::string& directory)
{
    DataCheck check;
    Checker checker(directory, check);

    // The asset file and everything it names.
    const std::string assetFile = fileNameOf(DataFiles::assetConfig);
    std::string text;
    if (checker.readText(DataFiles::assetConfig, text)) {
        const AssetConfig assets = AssetConfig::parse(assetFile, text);
        for (const auto* list : {&assets.textures, &assets.speculars, &assets.models, &assets.cards}) {
            for (const AssetConfig::Entry& entry : *list)
                checker.asset(entry.path, at(assetFile, entry.line));
        }
        for (const AssetConfig::FarEntry& entry : assets.farModels)
            checker.asset(entry.path, at(assetFile, entry.line));
        for (const AssetConfig::ShaderEntry& entry : assets.shaders) {
            checker.asset(entry.vertexPath, at(assetFile, entry.line));
            checker.asset(entry.fragmentPath, at(assetFile, entry.line + 1));
        }
    }

    // The asset file's own problems and the unit file's, as the game prints them, in its order.
    const std::unique_ptr<RulesData> rules = RulesData::load(directory);
    check.problems.insert(check.problems.end(), rules->problems.begin(), rules->problems.end());
    const std::string unitFile = fileNameOf(DataFiles::unitConfig);
    const bool unitFileRead = checker.readText(DataFiles::unitConfig, text);
    ScreenSize screen(kWindowWidth, kWindowHeight);
    World world(&screen, World::NoLoading{});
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
        for (const DataProblem& problem : layout.problems)
            check.problems.push_back(problem.message());
        checker.asset(layout.fragmentShaderPath,
                      layout.fragmentShaderPath == InterfaceLayout::defaultFragmentShader ? std::string()
                                                                                          : at(layoutFile, 1));
        checker.asset(layout.vertexShaderPath,
                      layout.vertexShaderPath == InterfaceLayout::defaultVertexShader ? std::string()
                                                                                      : at(layoutFile, 2));
        for (const InterfaceLayout::Block& block : layout.blocks)
            checker.asset(block.picturePath, at(layoutFile, block.pictureLine));
    }

    // Everything the game opens by its own fixed names.
    for (const char* path : DataFiles::fixedAssets)
        checker.asset(path, std::string());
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
    const std::string files = std::to_string(this->files) + " file" + (this->files == 1 ? "" : "s") + " read";
    if (problems.empty())
        return "check: no problems in " + directory + " (" + files + ")";
    return "check: " + std::to_string(problems.size()) + " problem" + (problems.size() == 1 ? "" : "s") + " in " +
        directory + " (" + files + ")";
}
