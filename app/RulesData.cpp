/*
 * Reads the unit kinds, card count and height grid from a data directory and lends them to worlds.
 * The asset file must come first, because the unit file is resolved against its table lengths and
 * shader classes.
 */
#include "app/RulesData.h"

#include "base/DataFiles.h"
#include "base/DataPath.h"
#include "base/DataText.h"
#include "app/World.h"
#include "assets/AssetConfig.h"
#include "game/UnitConfig.h"
#include "game/UnitTemplate.h"
#include "render/BackfaceCelShader.h"
#include "render/Shaderprogram.h"
#include "render/ShadowMappingShader.h"

namespace {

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
    // An unknown tag still takes a slot, as null, so the indices of later shaders do not shift.
    return nullptr;
}

}  // namespace

RulesData::~RulesData()
{
    // The kinds and their part lists are owned here, so a world must not free them.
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
    if (readDataFile(directory + nativePath(DataFiles::assetConfig), text))
        assets = AssetConfig::parse(fileNameOf(DataFiles::assetConfig), text);
    for (const DataProblem& problem : assets.problems)
        data->problems.push_back(problem.message());
    // The unit file's indices only need the tables' lengths and the shaders' classes.
    const std::vector<Model*> models(assets.models.size(), nullptr);
    // Null entries suffice: three textures in the asset file give three empty slots.
    const std::vector<Texture*> textures(assets.textures.size(), nullptr);
    for (const AssetConfig::ShaderEntry& entry : assets.shaders)
        data->shaderStandIns.push_back(standIn(AssetConfig::kindOfTag(entry.tag)));
    data->cardCount = static_cast<int>(assets.cards.size());

    // Problems are appended after the asset file's, which keeps the messages in reading order.
    if (readDataFile(directory + nativePath(DataFiles::unitConfig), text))
        *data->kinds = UnitConfig::build(text, models, textures, data->shaderStandIns, data->problems);

    data->heightGrid = HeightGrid::read(directory + nativePath(DataFiles::heightmap));
    return data;
}

void RulesData::prepare(World& world) const
{
    // The world gets a bare pointer, so this object must outlive the world's use of its unit
    // kinds.
    world.unitTemplates = kinds.get();
    world.cardTextures.assign(static_cast<std::size_t>(cardCount), nullptr);
    world.heightGrid = heightGrid;
}
