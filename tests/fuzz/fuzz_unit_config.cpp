// Arbitrary text as "\base\unitconfig.txt": the reader never crashes, every record it keeps is whole and
// resolves safely against small asset tables, and every dropped record is reported with its file and line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/UnitConfig.h"
#include "game/UnitTemplate.h"
#include "render/BackfaceCelShader.h"
#include "render/Shaderprogram.h"
#include "render/ShadowMappingShader.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

// Tables much smaller than the shipped ones, so that most indices fall outside them. Program objects are
// only compared by class here, so they need no GL context.
struct Tables {
    Shaderprogram lit;
    BackfaceCelShader outline;
    ShadowMappingShader shadow;
    std::vector<Model*> models = std::vector<Model*>(3, nullptr);
    std::vector<Texture*> textures = std::vector<Texture*>(2, nullptr);
    std::vector<BaseShaderprogram*> shaders = {&lit, &outline, &shadow};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Tables tables;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const UnitConfig config = UnitConfig::parse(text);

    // Every started record is either kept or reported, never both and never lost.
    const std::size_t started = (lineCount(text) + UnitConfig::linesPerRecord - 1) / UnitConfig::linesPerRecord;
    FUZZ_CHECK(config.records.size() + config.problems.size() == started);
    for (const DataProblem& problem : config.problems)
        FUZZ_CHECK(namesFileAndLine(problem.message(), "unitconfig.txt"));

    for (const UnitConfig::Record& record : config.records) {
        FUZZ_CHECK(record.mass > 0);
        FUZZ_CHECK(!record.modelIndices.empty() && record.modelIndices.size() <= 4);
        FUZZ_CHECK(record.modelLines.size() == record.modelIndices.size());
        DataProblem problem;
        UnitTemplate* kind = UnitConfig::makeTemplate(record, tables.models, tables.textures, tables.shaders, problem);
        if (kind == nullptr) {
            FUZZ_CHECK(namesFileAndLine(problem.message(), "unitconfig.txt"));
            continue;
        }
        FUZZ_CHECK(kind->parts != nullptr && kind->parts->size() == record.modelIndices.size());
        FUZZ_CHECK(kind->shader != nullptr && kind->outlineShader != nullptr);
        delete kind->parts;
        delete kind;
    }
    return 0;
}
