#include "render/ImportLimits.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace {

// A file that stores its vertices may ask for this many bytes for each of its own, and never less than the floor:
// enough for every shipped model many times over.
const std::size_t kStoredFloorBytes = std::size_t(64) << 20;
const std::size_t kStoredBytesPerFileByte = 256;
// A file that may generate its geometry may ask for 1 GiB and read a million vertices, whatever its size: the largest
// generated model known to load (an AC3D file subdivided to 737,280 vertices) asks for half of it, and a million
// vertices pass the mesh steps and the triangle lists within it.
const std::size_t kGeneratedBytes = std::size_t(1) << 30;
const std::uint64_t kGeneratedVertices = std::uint64_t(1) << 20;
const std::size_t kMebibyte = std::size_t(1) << 20;

bool startsWith(const char* data, std::size_t size, const char* mark)
{
    const std::size_t length = std::strlen(mark);
    return data != nullptr && size >= length && std::memcmp(data, mark, length) == 0;
}

bool isOneOf(const std::string& extension, std::initializer_list<const char*> names)
{
    return std::find_if(names.begin(), names.end(), [&extension](const char* name) { return extension == name; }) !=
        names.end();
}

// glTF as text is a JSON object: its first byte past blanks opens it.
bool startsAsJson(const char* data, std::size_t size)
{
    for (std::size_t at = 0; data != nullptr && at < size; ++at) {
        if (std::strchr(" \t\r\n", data[at]) == nullptr)
            return data[at] == '{';
    }
    return false;
}

// The formats whose geometry may be far larger than their bytes: AC3D subdivides surfaces (each level makes four
// quads of one), NFF tessellates spheres and cones (Assimp reads it by extension only), glTF may hold Draco-compressed
// meshes (as text or binary). Assimp takes a format by extension or by contents, so either may point to one.
bool mayGenerate(const char* data, std::size_t size, const std::string& extension)
{
    return isOneOf(extension, {"ac", "acc", "ac3d", "nff", "enff", "gltf", "glb"}) || startsWith(data, size, "AC3D") ||
        startsWith(data, size, "glTF") || startsAsJson(data, size);
}

}  // namespace

ImportLimits ImportLimits::of(const char* data, std::size_t size, const std::string& extension)
{
    const std::size_t stored = std::max(kStoredFloorBytes,
                                        size > std::numeric_limits<std::size_t>::max() / kStoredBytesPerFileByte
                                            ? std::numeric_limits<std::size_t>::max()
                                            : size * kStoredBytesPerFileByte);
    ImportLimits limits;
    // A file large enough to be allowed more for its bytes alone is held to that, as one that stores every vertex.
    limits.generates = stored < kGeneratedBytes && mayGenerate(data, size, extension);
    limits.requests = limits.generates ? kGeneratedBytes : stored;
    limits.vertices = limits.generates ? kGeneratedVertices : std::numeric_limits<std::uint64_t>::max();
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
