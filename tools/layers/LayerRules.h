#pragma once

#include <map>
#include <string>
#include <vector>

// Which folder of the source tree may include which: read from docs/layers.txt, checked against every quoted #include
// of the tree. Folders lie in layers from the bottom up; a file may include its own folder and the layers below it,
// plus the few headers above it that an edge of the table names. Knows nothing of the game: tests and the
// layer_check tool give it the table's text and the files' texts.
class LayerRules {
public:
    // One layer line: its folders and what it owns.
    struct Layer {
        std::vector<std::string> folders;
        std::string description;
    };
    // One edge line: FROM_FOLDER may include HEADER, for the reason given.
    struct Edge {
        std::string from;
        std::string header;
        std::string reason;
    };
    // A source file as the checker sees it: its path from the tree's root ("game/unit.cpp") and its text.
    struct Source {
        std::string path;
        std::string text;
    };

    // Reads the table; each line it cannot read is a problem "layers.txt line N: ...".
    static LayerRules parse(const std::string& text);

    // The include lines that break the table, one message each naming file and line, in the order of the sources.
    std::vector<std::string> check(const std::vector<Source>& sources) const;
    // Include cycles among files of more than one folder, one message each listing the files of the cycle.
    static std::vector<std::string> cycles(const std::vector<Source>& sources);
    // The table as Markdown: one row per layer from the top down, then the edges with their reasons.
    std::string markdown() const;

    // Every source file of the tree under root whose first folder is one of the table's (".h" and ".cpp"), sorted by
    // path; build folders and other files are left out.
    std::vector<Source> readTree(const std::string& root) const;

    std::vector<Layer> layers;
    std::vector<Edge> edges;
    std::vector<std::string> problems;

private:
    // Layer index of a folder, from 0 at the bottom; -1 when the table does not list it.
    int layerOf(const std::string& folder) const;
    bool edgeAllows(const std::string& from, const std::string& header) const;

    std::map<std::string, int> layerIndex;
};
