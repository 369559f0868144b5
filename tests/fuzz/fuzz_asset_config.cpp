// Arbitrary text as "\base\assetconfig.txt": the reader never crashes, entries keep their file lines in order,
// far models pair each model of the table at most once, and every problem names the file and line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/AssetConfig.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

// Entries of one kind are numbered in file order, so their lines only grow; each lies inside the file.
template <typename E> void checkEntries(const std::vector<E>& entries, std::size_t lines)
{
    int previous = 0;
    for (const E& entry : entries) {
        FUZZ_CHECK(entry.line > previous);
        FUZZ_CHECK(static_cast<std::size_t>(entry.line) <= lines);
        previous = entry.line;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const AssetConfig config = AssetConfig::parse("assetconfig.txt", text);
    const std::size_t lines = lineCount(text);

    checkEntries(config.textures, lines);
    checkEntries(config.speculars, lines);
    checkEntries(config.models, lines);
    checkEntries(config.cards, lines);
    checkEntries(config.shaders, lines);
    for (const AssetConfig::ShaderEntry& entry : config.shaders) {
        // A shader entry spans three whole lines of the file.
        FUZZ_CHECK(static_cast<std::size_t>(entry.line) + 2 <= lines);
        AssetConfig::kindOfTag(entry.tag);
    }
    checkEntries(config.farModels, lines);
    for (const AssetConfig::FarEntry& entry : config.farModels) {
        // Each model is paired at most once, and only a model of the table.
        FUZZ_CHECK(entry.model >= 0 && static_cast<std::size_t>(entry.model) < config.models.size());
        FUZZ_CHECK(!entry.path.empty());
        for (const AssetConfig::FarEntry& other : config.farModels)
            FUZZ_CHECK(&other == &entry || other.model != entry.model);
    }
    for (const AssetConfig::Entry& entry : config.textures)
        FUZZ_CHECK(entry.path.find('\n') == std::string::npos);
    for (const DataProblem& problem : config.problems)
        FUZZ_CHECK(namesFileAndLine(problem.message(), "assetconfig.txt"));
    return 0;
}
