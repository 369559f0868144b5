#pragma once

#include <memory>
#include <string>
#include <vector>

#include "terrain/HeightGrid.h"

class BaseShaderprogram;
class UnitTemplate;
class World;

// What the rules read from a data tree, read without a window or GL through the game's own parsers: the unit kinds
// (resolved against stand-ins of the asset tables, so that the unit file is judged exactly as the game judges it),
// the number of card pictures and the height grid. Pictures, models and shaders are not loaded. Once loaded it is
// only read, so worlds on several threads may share it.
class RulesData {
public:
    ~RulesData();
    RulesData(const RulesData&) = delete;
    RulesData& operator=(const RulesData&) = delete;

    // Reads directory's asset file, unit file and height map (DevIL must be initialised). Never null.
    static std::unique_ptr<RulesData> load(const std::string& directory);

    // The messages the game prints while reading these files, in its format, in its order.
    std::vector<std::string> problems;
    // Fills a world built with World::NoLoading so that its matches run as the game's own: unit kinds, card pictures
    // (as empty slots), height grid.
    void prepare(World& world) const;

    int kindCount() const { return static_cast<int>(kinds->size()); }
    const std::vector<UnitTemplate*>& unitKinds() const { return *kinds; }
    int cardPictures() const { return cardCount; }
    const HeightGrid::Table& heights() const { return heightGrid; }

private:
    RulesData() = default;

    std::unique_ptr<std::vector<UnitTemplate*>> kinds = std::make_unique<std::vector<UnitTemplate*>>();
    // Stand-ins of the shader table: an object of each entry's class that was never given a program.
    std::vector<BaseShaderprogram*> shaderStandIns;
    int cardCount = 0;
    HeightGrid::Table heightGrid;
};
