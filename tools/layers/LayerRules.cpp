/*
 * Turns the text of the layer table into layers, edges and a folder-to-layer index, then judges
 * the quoted includes of source files against them. Parsing comes first, since walking the tree,
 * checking and the Markdown output work from the filled table; the cycle search needs only the
 * sources. Walking the tree yields path-and-text records, which both checks scan for includes.
 * Malformed table lines are collected as messages rather than ending the parse, so a caller has to
 * look at those as well as at the check results.
 */
#include "tools/layers/LayerRules.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>

namespace {

const char* const kTableName = "layers.txt";

// The first folder of a path from the tree's root ("game" for "game/unit.h"); "" for a file at the root.
std::string folderOf(const std::string& path)
{
    // Only the first slash counts: "tools/layers/LayerRules.h" belongs to "tools", so nested
    // folders share the layer of their top folder.
    const std::size_t slash = path.find('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string trimmed(const std::string& text)
{
    // "\r" counts as blank because getline splits at "\n" and would leave it at the end of each
    // line of a CRLF text.
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> found;
    std::string word;
    while (in >> word)
        found.push_back(word);
    return found;
}

// One quoted include of a file: the header named and the line it stands on.
struct Include {
    std::string header;
    int line = 0;
};

// The quoted includes of a text ("#include "x/y.h""); angle-bracket includes are the system's and not ours.
std::vector<Include> includesOf(const std::string& text)
{
    std::vector<Include> found;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string text = trimmed(line);
        // rfind at position 0 is a prefix test. A commented-out "// #include" line fails it and is
        // not counted.
        if (text.rfind('#', 0) != 0)
            continue;
        // Blanks may stand between "#" and "include", so they are dropped before the keyword is
        // compared.
        const std::string rest = trimmed(text.substr(1));
        if (rest.rfind("include", 0) != 0)
            continue;
        const std::size_t open = rest.find('"');
        // A missing opening quote passes npos on, so the one test below covers both angle-bracket
        // includes and an unclosed quote.
        const std::size_t close = open == std::string::npos ? open : rest.find('"', open + 1);
        if (close == std::string::npos)
            continue;
        found.push_back(Include{rest.substr(open + 1, close - open - 1), number});
    }
    return found;
}

}  // namespace

LayerRules LayerRules::parse(const std::string& text)
{
    LayerRules rules;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // Captures number by reference, so each message names the line being read at the time of the
    // call.
    auto problem = [&rules, &number](const std::string& what) {
        rules.problems.push_back(std::string(kTableName) + " line " + std::to_string(number) + ": " + what);
    };
    while (std::getline(in, line)) {
        ++number;
        const std::string content = trimmed(line);
        if (content.empty() || content[0] == '#')
            continue;
        const std::size_t bar = content.find('|');
        const std::vector<std::string> head = words(content.substr(0, bar));
        // Only the first bar splits the line, so a description may hold further bars. Without a
        // bar the description stays empty and the line is reported below.
        const std::string description = bar == std::string::npos ? std::string() : trimmed(content.substr(bar + 1));
        if (description.empty()) {
            problem("expected \"| \" and what the line is for, got \"" + content + "\"");
            continue;
        }
        if (head[0] == "layer" && head.size() >= 2) {
            Layer layer{std::vector<std::string>(head.begin() + 1, head.end()), description};
            for (const std::string& folder : layer.folders) {
                if (rules.layerIndex.count(folder) != 0)
                    problem("the folder " + folder + " is on two layer lines");
                // layers.size() is the index this layer receives when it is pushed after the loop.
                // For a folder listed twice the later line wins, once the problem is noted.
                rules.layerIndex[folder] = static_cast<int>(rules.layers.size());
            }
            rules.layers.push_back(layer);
        } else if (head[0] == "edge" && head.size() == 3) {
            rules.edges.push_back(Edge{head[1], head[2], description});
        } else {
            problem("expected \"layer FOLDER... | what\" or \"edge FOLDER HEADER | why\", got \"" + content + "\"");
        }
    }
    // Edges are judged after the last line is read, so an edge may stand above the layer lines of
    // its folders. An edge within one layer passes, as that is how a header of a neighbouring
    // folder is allowed. A faulty edge is reported but stays in the list.
    for (const Edge& edge : rules.edges) {
        const int from = rules.layerOf(edge.from);
        const int to = rules.layerOf(folderOf(edge.header));
        if (from < 0 || to < 0)
            rules.problems.push_back(std::string(kTableName) + ": the edge from " + edge.from + " to " + edge.header +
                                     " names a folder no layer line lists");
        else if (to < from)
            rules.problems.push_back(std::string(kTableName) + ": the edge from " + edge.from + " to " + edge.header +
                                     " goes down, where every file may include anyway");
    }
    return rules;
}

int LayerRules::layerOf(const std::string& folder) const
{
    const auto found = layerIndex.find(folder);
    return found == layerIndex.end() ? -1 : found->second;
}

bool LayerRules::edgeAllows(const std::string& from, const std::string& header) const
{
    // An edge opens one header to one folder and is compared as exact text, so allowing "game/a.h"
    // says nothing about "game/b.h".
    for (const Edge& edge : edges) {
        if (edge.from == from && edge.header == header)
            return true;
    }
    return false;
}

std::vector<std::string> LayerRules::check(const std::vector<Source>& sources) const
{
    std::vector<std::string> found;
    for (const Source& source : sources) {
        const std::string from = folderOf(source.path);
        const int fromLayer = layerOf(from);
        // Without a layer for the file there is nothing to compare its includes with, so it gets
        // one message and they are skipped.
        if (fromLayer < 0) {
            found.push_back(source.path + ": the folder " + from + " is on no layer line of " + kTableName);
            continue;
        }
        for (const Include& include : includesOf(source.text)) {
            const std::string to = folderOf(include.header);
            // A header beside the file ("Local.h") belongs to the file's own folder.
            if (to.empty() || to == from)
                continue;
            const int toLayer = layerOf(to);
            // With "base" on layer 0 and "game" on layer 1, a game file including "base/x.h" gives
            // 0 < 1 and passes. An unlisted folder gives -1, which must not count as a lower
            // layer.
            if (toLayer >= 0 && toLayer < fromLayer)
                continue;
            if (edgeAllows(from, include.header))
                continue;
            const std::string where = source.path + " line " + std::to_string(include.line) + ": ";
            if (toLayer < 0)
                found.push_back(where + "includes " + include.header + ", whose folder is on no layer line");
            else if (toLayer == fromLayer)
                found.push_back(where + from + " includes " + include.header + ", but " + from + " and " + to +
                                " share a layer and may not include one another");
            else
                found.push_back(where + from + " includes " + include.header + ", which lies above it, and no edge of " +
                                kTableName + " allows it");
        }
    }
    return found;
}

std::vector<std::string> LayerRules::cycles(const std::vector<Source>& sources)
{
    // Files are nodes and includes of files in the set are edges; Tarjan's strongly connected components, iterated in
    // path order, give every cycle once.
    std::map<std::string, std::size_t> indexOf;
    for (std::size_t i = 0; i < sources.size(); ++i)
        indexOf[sources[i].path] = i;
    std::vector<std::vector<std::size_t>> next(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        for (const Include& include : includesOf(sources[i].text)) {
            // The header text has to equal a source's path from the root. Headers with no such
            // source get no graph edge.
            const auto target = indexOf.find(include.header);
            if (target != indexOf.end())
                next[i].push_back(target->second);
        }
    }

    const int unseen = -1;
    std::vector<int> order(sources.size(), unseen);
    std::vector<int> low(sources.size(), 0);
    std::vector<bool> onStack(sources.size(), false);
    std::vector<std::size_t> stack;
    int counter = 0;
    std::vector<std::string> found;
    // order is the visit number, low the smallest visit number found reachable within the open
    // component. If a/x.h and b/y.h include each other, x gets 0 and y gets 1; y sees x on the
    // stack and lowers its low to 0, so y returns early and x closes the component with both
    // files.
    std::function<void(std::size_t)> visit = [&](std::size_t node) {
        order[node] = low[node] = counter++;
        stack.push_back(node);
        onStack[node] = true;
        for (std::size_t target : next[node]) {
            if (order[target] == unseen) {
                visit(target);
                low[node] = std::min(low[node], low[target]);
            } else if (onStack[target]) {
                // A visited target that has left the stack belongs to a finished component and
                // must not lower low, or separate components would merge.
                low[node] = std::min(low[node], order[target]);
            }
        }
        if (low[node] != order[node])
            return;
        std::vector<std::string> members;
        std::size_t member = 0;
        // Everything above node on the stack belongs to its component. The files are popped even
        // when no message follows, since leftovers would join a later component.
        do {
            member = stack.back();
            stack.pop_back();
            onStack[member] = false;
            members.push_back(sources[member].path);
        } while (member != node);
        std::set<std::string> folders;
        for (const std::string& path : members)
            folders.insert(folderOf(path));
        if (members.size() < 2 || folders.size() < 2)
            return;
        // Pop order depends on the traversal; sorting makes the message the same for the same set
        // of files.
        std::sort(members.begin(), members.end());
        std::string message = "an include cycle across folders:";
        for (const std::string& path : members)
            message += " " + path;
        found.push_back(message);
    };
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (order[i] == unseen)
            visit(i);
    }
    return found;
}

std::string LayerRules::markdown() const
{
    std::string out = "| layer | folders | what it owns |\n|---|---|---|\n";
    // The test compares before it decrements, so the unsigned index runs from size - 1 to 0 and an
    // empty table gives no rows. Rows are numbered from 1 at the bottom layer.
    for (std::size_t i = layers.size(); i-- > 0;) {
        std::string folders;
        for (const std::string& folder : layers[i].folders)
            folders += (folders.empty() ? "`" : ", `") + folder + "/`";
        out += "| " + std::to_string(i + 1) + " | " + folders + " | " + layers[i].description + " |\n";
    }
    out += "\n| from | may include, above its layer | why |\n|---|---|---|\n";
    for (const Edge& edge : edges)
        out += "| `" + edge.from + "/` | `" + edge.header + "` | " + edge.reason + " |\n";
    return out;
}

std::vector<LayerRules::Source> LayerRules::readTree(const std::string& root) const
{
    namespace fs = std::filesystem;
    std::vector<Source> sources;
    for (const auto& entry : layerIndex) {
        const fs::path folder = fs::path(root) / entry.first;
        // The error_code overloads report failures here instead of throwing. A listed folder that
        // does not exist is passed over in silence.
        std::error_code error;
        if (!fs::is_directory(folder, error))
            continue;
        for (fs::recursive_directory_iterator it(folder, error), end; it != end; it.increment(error)) {
            if (error)
                break;
            const fs::path& path = it->path();
            if (!it->is_regular_file(error) || (path.extension() != ".h" && path.extension() != ".cpp"))
                continue;
            std::ifstream file(path, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            // generic_string gives forward slashes on each platform, which folderOf and the header
            // comparison in cycles rely on.
            sources.push_back(Source{fs::relative(path, root, error).generic_string(), text});
        }
    }
    // Directory iteration has no fixed order; sorting keeps the messages in the same order from
    // run to run.
    std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.path < b.path; });
    return sources;
}
