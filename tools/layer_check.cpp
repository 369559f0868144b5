// layer_check [--markdown] ROOT: checks every #include of the source tree at ROOT against docs/layers.txt and prints
// each include that breaks it and each include cycle across folders (status 1 if any); with --markdown, prints the
// layer table for docs/architecture.md instead.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/layers/LayerRules.h"

int main(int argc, char** argv)
{
    const bool markdown = argc == 3 && std::string(argv[1]) == "--markdown";
    if (argc != 2 && !markdown) {
        std::fputs("usage: layer_check [--markdown] ROOT\n", stderr);
        return 2;
    }
    const std::string root = argv[argc - 1];
    std::ifstream file(root + "/docs/layers.txt", std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "layer_check: cannot open %s/docs/layers.txt\n", root.c_str());
        return 2;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const LayerRules rules = LayerRules::parse(text);
    for (const std::string& problem : rules.problems)
        std::printf("%s\n", problem.c_str());
    if (markdown) {
        std::fputs(rules.markdown().c_str(), stdout);
        return rules.problems.empty() ? 0 : 1;
    }
    const std::vector<LayerRules::Source> sources = rules.readTree(root);
    int broken = static_cast<int>(rules.problems.size());
    for (const std::string& message : rules.check(sources)) {
        std::printf("%s\n", message.c_str());
        ++broken;
    }
    for (const std::string& message : LayerRules::cycles(sources)) {
        std::printf("%s\n", message.c_str());
        ++broken;
    }
    std::printf("%zu files, %d problems\n", sources.size(), broken);
    return broken == 0 ? 0 : 1;
}
