// Arbitrary text as "\base\Interface\firsttry.txt", placed on a usual, a tiny and the largest window: the reader
// never crashes or overflows, every picture it keeps has a readable size, and every problem names the file and line.
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/FuzzCheck.h"
#include "ui/InterfaceLayout.h"

namespace {

struct Window {
    int width;
    int height;
};

const Window kWindows[] = {{1280, 720}, {1, 1}, {INT_MAX, INT_MAX}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const Window& window : kWindows) {
        const InterfaceLayout layout = InterfaceLayout::parse("firsttry.txt", text, window.width, window.height);
        FUZZ_CHECK(!layout.fragmentShaderPath.empty() && !layout.vertexShaderPath.empty());
        int previous = 0;
        for (const InterfaceLayout::Block& block : layout.blocks) {
            FUZZ_CHECK(block.titleLine > previous);
            FUZZ_CHECK(block.sizeLine == block.titleLine + 1 && block.pictureLine == block.titleLine + 3);
            FUZZ_CHECK(std::isfinite(block.x) && std::isfinite(block.y));
            previous = block.titleLine;
        }
        for (const DataProblem& problem : layout.problems) {
            FUZZ_CHECK(problem.line >= 1);
            FUZZ_CHECK(namesFileAndLine(problem.message(), "firsttry.txt"));
        }
    }

    // The number reader on its own: a line without a space names one number for both sides.
    int first = 0;
    int second = 0;
    if (InterfaceLayout::readIntegerPair(text, first, second) && text.find(' ') == std::string::npos)
        FUZZ_CHECK(first == second);
    return 0;
}
