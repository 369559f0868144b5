#pragma once

#include <string>
#include <vector>

#include "app/DataText.h"

class BaseShaderprogram;
class Model;
class Texture;

// The asset configuration file: five sections ("Textures:", "Speculars:", "Models:", "Shader:", "Cards:"), each closed
// by a line "end". Keywords match whole lines exactly; entry lines are used verbatim. The entry's position among all
// entries of its kind is the index the rest of the game refers to.
class AssetConfig {
public:
    // One path entry, as written after the base directory.
    struct Entry {
        int line = 0;
        std::string path;
    };

    // Three lines: vertex shader path, fragment shader path, tag.
    struct ShaderEntry {
        int line = 0;
        std::string vertexPath;
        std::string fragmentPath;
        std::string tag;
    };

    enum class ShaderKind { Unknown, Lit, ShadowMapping, BackfaceCel };

    // What the loading step builds, one list per section.
    struct Tables {
        std::vector<Texture*> textures;
        std::vector<Texture*> speculars;
        std::vector<Model*> models;
        // An entry with an unknown tag keeps its slot as null.
        std::vector<BaseShaderprogram*> shaders;
        std::vector<Texture*> cards;
    };

    std::vector<Entry> textures;
    std::vector<Entry> speculars;
    std::vector<Entry> models;
    std::vector<ShaderEntry> shaders;
    std::vector<Entry> cards;
    // One each, naming the file and line, e.g. assetconfig.txt line 14: expected a shader tag ...
    std::vector<DataProblem> problems;

    // Reads the whole text of the file without touching GL; fileName only names the file in problems.
    static AssetConfig parse(const std::string& fileName, const std::string& text);
    // "dl" lit models, "sch" shadow mapping, "bf" back-face outlines; anything else is Unknown.
    static ShaderKind kindOfTag(const std::string& tag);

    // Builds every entry with the GL context current; paths are baseDirectory followed directly by the entry line.
    Tables load(const std::string& baseDirectory) const;
    // Compiles both stages, links a program of the tag's class and discards the stages; null for an unknown tag.
    static BaseShaderprogram* buildShader(const ShaderEntry& entry, const std::string& baseDirectory);
};
