#pragma once

#include <string>
#include <vector>

#include "base/DataText.h"

class BaseShaderprogram;
class Model;
class Texture;

// The asset configuration file: five sections ("Textures:", "Speculars:", "Models:", "Shader:", "Cards:"), each closed
// by a line "end". Keywords match whole lines exactly; entry lines are used verbatim. The entry's position among all
// entries of its kind is the index the rest of the game refers to.
// An optional sixth section "Far models:" pairs models with the versions drawn where their unit stands small on screen:
// each line is a model's position among all "Models:" entries (0-based digits), one space, and the far model's path,
// e.g. "1 \Models\basic unit far.obj". A line that does not read so, names no model or names one already paired is
// reported and skipped; without the section every model is drawn as it is at every distance.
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

    // One line of "Far models:": the model (its position among the models) and the path of its far version.
    struct FarEntry {
        int line = 0;
        int model = 0;
        std::string path;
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
    // In file order, each model at most once and within the models.
    std::vector<FarEntry> farModels;
    // The file name parse was given, for the loading step's lines.
    std::string fileName;
    // One each, naming the file and line, e.g. assetconfig.txt line 14: expected a shader tag ...
    std::vector<DataProblem> problems;

    // Reads the whole text of the file without touching GL; fileName only names the file in problems.
    static AssetConfig parse(const std::string& fileName, const std::string& text);
    // "dl" lit models, "sch" shadow mapping, "bf" back-face outlines; anything else is Unknown.
    static ShaderKind kindOfTag(const std::string& tag);
    // The section header lines, in the order the file is documented.
    static std::vector<std::string> sectionHeaders();

    // Builds every entry with the GL context current; paths are baseDirectory followed directly by the entry line.
    // Each far model that reads and holds triangles becomes its model's farVersion; one that does not prints a line
    // naming the file and line and leaves its model without one.
    Tables load(const std::string& baseDirectory) const;
    // Reads the lines of a "Far models:" section from next (just after its header) up to and including its "end".
    void parseFarModels(const std::vector<std::string>& lines, std::size_t& next, int headerLine,
                        const std::string& fileName);
    // Once every section is read: drops, with a problem each, far lines naming no model or a model already paired.
    void checkFarModels(const std::string& fileName);

    // Compiles both stages, links a program of the tag's class and discards the stages; null for an unknown tag.
    static BaseShaderprogram* buildShader(const ShaderEntry& entry, const std::string& baseDirectory);
};
