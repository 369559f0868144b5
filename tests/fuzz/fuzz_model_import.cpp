// Arbitrary bytes as a model file, read from memory with the game's own import (the same Assimp flags): the first
// byte picks the format the file is named as, by its value modulo 8 ("0" OBJ, the game's own, "1" OFF, "2" PLY,
// "3" STL, "4" DirectX, "5" ASE, "6" MD5, "7" no name at all, which Assimp then reads as the format its contents
// show), the rest is the file. The read never ends the process, and whatever it keeps comes in whole
// triangles: three corners each, every corner with a position, a texture coordinate and a normal.
#include <cstddef>
#include <cstdint>

#include "render/ModelLoader.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

const char* const kFormats[] = {"obj", "off", "ply", "stl", "x", "ase", "md5mesh", ""};

}  // namespace

// A count field of a few bytes can make Assimp ask for tens of gigabytes at once. The import's budget (ImportBudget,
// kept by the game's own operator new) refuses such a request with std::bad_alloc before it reaches
// AddressSanitizer's allocator, which would end the run instead, and the import turns it into a failed read.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const char* format = kFormats[data[0] % (sizeof(kFormats) / sizeof(kFormats[0]))];
    ModelTriangles triangles;
    const bool read = readModelMemory(data + 1, size - 1, format, triangles);
    FUZZ_CHECK(read || triangles.positions.empty());
    FUZZ_CHECK(triangles.positions.size() % 3 == 0);
    FUZZ_CHECK(triangles.texcoords.size() == triangles.positions.size());
    FUZZ_CHECK(triangles.normals.size() == triangles.positions.size());
    return 0;
}
