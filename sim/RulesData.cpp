/*
 * Loads the data the match rules need without any graphics: real unit templates and height grid,
 * but null models and textures and bare shader objects. The asset file is read first because the
 * unit file refers to its tables by index. The loaded object owns the templates and shaders and
 * lends the templates to each world it prepares, so it must outlive those worlds.
 */
#include "sim/RulesData.h"

#include <fstream>
#include <iterator>

#include "app/DataFiles.h"
#include "app/DataPath.h"
#include "app/World.h"
#include "assets/AssetConfig.h"
#include "game/UnitConfig.h"
#include "game/UnitTemplate.h"
#include "render/BackfaceCelShader.h"
#include "render/Shaderprogram.h"
#include "render/ShadowMappingShader.h"

namespace {

// The whole file, or false when it cannot be opened (the game then reads nothing and says nothing).
bool readText(const std::string& path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    // assign replaces the old content, so load can use one string for both files. On failure the
    // string is left as it was.
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

// Accepts both separators: "a\b/c.txt" gives "c.txt", and a path with no separator is returned
// whole.
std::string fileNameOf(const std::string& path)
{
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// The caller owns the result. An unknown kind gives null.
BaseShaderprogram* standIn(AssetConfig::ShaderKind kind)
{
    switch (kind) {
    case AssetConfig::ShaderKind::Lit:
        return new Shaderprogram();
    case AssetConfig::ShaderKind::ShadowMapping:
        return new ShadowMappingShader();
    case AssetConfig::ShaderKind::BackfaceCel:
        return new BackfaceCelShader();
    case AssetConfig::ShaderKind::Unknown:
        break;
    }
    return nullptr;
}

}  // namespace

RulesData::~RulesData()
{
    // The parts are deleted through their template, so they must go before it.
    for (UnitTemplate* kind : *kinds) {
        delete kind->parts;
        delete kind;
    }
    for (BaseShaderprogram* shader : shaderStandIns)
        delete shader;
}

std::unique_ptr<RulesData> RulesData::load(const std::string& directory)
{
    std::unique_ptr<RulesData> data(new RulesData());

    AssetConfig assets;
    std::string text;
    if (readText(directory + nativePath(DataFiles::assetConfig), text))
        assets = AssetConfig::parse(fileNameOf(nativePath(DataFiles::assetConfig)), text);
    // Must come before the unit file is built: build is handed this same list, and a later
    // assignment would drop what it had added.
    data->problems = assets.problems;
    // The unit file's indices only need the tables' lengths and the shaders' classes.
    const std::vector<Model*> models(assets.models.size(), nullptr);
    const std::vector<Texture*> textures(assets.textures.size(), nullptr);
    for (const AssetConfig::ShaderEntry& entry : assets.shaders)
        data->shaderStandIns.push_back(standIn(AssetConfig::kindOfTag(entry.tag)));
    data->cardCount = static_cast<int>(assets.cards.size());

    if (readText(directory + nativePath(DataFiles::unitConfig), text))
        *data->kinds = UnitConfig::build(text, models, textures, data->shaderStandIns, data->problems);

    data->heightGrid = HeightGrid::read(directory + nativePath(DataFiles::heightmap));
    return data;
}

void RulesData::prepare(World& world) const
{
    // The world gets a bare pointer to the templates that the destructor deletes, and worlds
    // prepared from the same data share them.
    world.unitTemplates = kinds.get();
    // One null per card keeps the table as long as the asset file's card list.
    world.cardTextures.assign(static_cast<std::size_t>(cardCount), nullptr);
    world.heightGrid = heightGrid;
}
