#pragma once

#include <string>
#include <vector>

#include "base/DataText.h"

class BaseShaderprogram;
class Model;
class Texture;
class UnitTemplate;

// Reader of "\base\unitconfig.txt": records of exactly 20 lines (separator, name, eight statistics, four model lines with
// "nil" for a missing model, four texture indices, two shader indices). A bad record is reported and dropped; the rest load.
class UnitConfig {
public:
    // One record as written in the file, indices not yet resolved.
    struct Record {
        // 1-based line number of the record's first (separator) line.
        int line = 0;
        std::string name;
        int hitPoints = 0;
        // From 0 to 100.
        float acceleration = 0.0f;
        int power = 0;
        // From 0 to 200.
        float range = 0.0f;
        // From 0 to 3600.
        float cooldown = 0.0f;
        int projectileTag = 0;
        // Above 0.
        int mass = 0;
        // Above 0, at most 20.
        float radius = 0.0f;
        // The given model indices in file order; "nil" lines add nothing.
        std::vector<int> modelIndices;
        // The file line of each entry of modelIndices.
        std::vector<int> modelLines;
        // redTexture, blueTexture, redSpecular, blueSpecular.
        int textureIndices[4] = {0, 0, 0, 0};
        // shader (a Shaderprogram), outlineShader (a BackfaceCelShader).
        int shaderIndices[2] = {0, 0};
    };

    static constexpr int linesPerRecord = 20;

    std::vector<Record> records;
    // One per dropped record, like: unitconfig.txt line 23: expected an integer (hit points), got "abc"
    std::vector<DataProblem> problems;

    // Parses the whole text of the file; never throws.
    static UnitConfig parse(const std::string& text);

    // Copies the kind name and the eight statistics (record lines 2 to 10) into kind.
    static void copyStatistics(const Record& record, UnitTemplate& kind);

    // Resolves a record against the asset tables. Returns null and sets problem when an index lies outside its table
    // or a shader entry is of the wrong class.
    static UnitTemplate* makeTemplate(const Record& record, const std::vector<Model*>& models,
                                      const std::vector<Texture*>& textures,
                                      const std::vector<BaseShaderprogram*>& shaders, DataProblem& problem);

    // The templates that could be built from the file's text, in file order, and every problem in the order load
    // prints them (the records' own first, then those of resolving them against the tables).
    static std::vector<UnitTemplate*> build(const std::string& text, const std::vector<Model*>& models,
                                            const std::vector<Texture*>& textures,
                                            const std::vector<BaseShaderprogram*>& shaders,
                                            std::vector<std::string>& problems);

    // Reads the file at path (a data path, "\" separators allowed), prints each problem on its own line and returns
    // the templates that could be built, in file order. A file that cannot be opened gives an empty list silently.
    static std::vector<UnitTemplate*>* load(const std::string& path, const std::vector<Model*>& models,
                                            const std::vector<Texture*>& textures,
                                            const std::vector<BaseShaderprogram*>& shaders);
};
