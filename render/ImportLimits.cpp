#include "render/ImportLimits.h"

#include <algorithm>
#include <limits>

#include "render/ModelHeaderCheck.h"

namespace {

// A file that stores its vertices may ask for this many bytes for each of its own, and never less than the floor:
// enough for every shipped model many times over.
const std::size_t kStoredFloorBytes = std::size_t(64) << 20;
const std::size_t kStoredBytesPerFileByte = 256;
// A file that may generate its geometry may ask for 1 GiB and read a million vertices, whatever its size: the largest
// generated model known to load (an AC3D file of 2,770 bytes subdivided to 737,280 vertices) asks for half of it, and
// a read past a million vertices is refused before the mesh steps, which ask for hundreds of bytes a vertex.
const std::size_t kGeneratedBytes = std::size_t(1) << 30;
const std::uint64_t kGeneratedVertices = std::uint64_t(1) << 20;
const std::size_t kMebibyte = std::size_t(1) << 20;

}  // namespace

ImportLimits ImportLimits::of(const char* data, std::size_t size, const std::string& extension)
{
    const std::size_t stored = std::max(kStoredFloorBytes,
                                        size > std::numeric_limits<std::size_t>::max() / kStoredBytesPerFileByte
                                            ? std::numeric_limits<std::size_t>::max()
                                            : size * kStoredBytesPerFileByte);
    ImportLimits limits;
    // A file large enough to be allowed more for its bytes alone is held to that, as one that stores every vertex.
    limits.generates = stored < kGeneratedBytes && ModelHeaderCheck::mayGenerate(data, size, extension);
    limits.requests = limits.generates ? kGeneratedBytes : stored;
    limits.vertices = limits.generates ? kGeneratedVertices : std::numeric_limits<std::uint64_t>::max();
    limits.foretold = ModelHeaderCheck::generatedVertices(data, size, extension);
    return limits;
}

std::string ImportLimits::describe(Passed passed) const
{
    const std::string mebibytes = std::to_string((requests + kMebibyte - 1) / kMebibyte) + " MiB";
    switch (passed) {
    case Passed::Header:
        return "its header promises more than its bytes hold";
    case Passed::Requests:
        return generates ? "reading it asks for more than the " + mebibytes + " a model that generates its geometry may"
                         : "reading it asks for more than the " + mebibytes + " a file of its size may";
    case Passed::Vertices:
        return "it makes more than " + std::to_string(vertices) + " vertices, the most a generated model may have";
    case Passed::None:
        break;
    }
    return std::string();
}
