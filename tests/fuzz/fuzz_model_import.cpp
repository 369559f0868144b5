// Arbitrary bytes as a model file, read from memory with the game's own import (the same Assimp flags): the first
// byte picks the format the file is named as, by its value modulo 4 ("0" OBJ, the game's own, "1" OFF, "2" PLY,
// "3" STL), the rest is the file. The read never ends the process, and whatever it keeps comes in whole
// triangles: three corners each, every corner with a position, a texture coordinate and a normal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "render/ModelLoader.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

const char* const kFormats[] = {"obj", "off", "ply", "stl"};

// One block larger than this is refused as a machine without the memory would refuse it.
constexpr std::size_t kLargestBlock = std::size_t(512) << 20;

}  // namespace

// A count field of a few bytes can make Assimp ask for tens of gigabytes at once. Outside the fuzzer such a request
// throws std::bad_alloc, which the import turns into a failed read; AddressSanitizer's own operator new would end the
// run instead. So every plain form of new and delete is replaced here; blocks still come from malloc, so
// AddressSanitizer watches every byte of them.
namespace {

void* allocateBlock(std::size_t size) noexcept
{
    return size <= kLargestBlock ? std::malloc(size == 0 ? 1 : size) : nullptr;
}

void* allocateOrThrow(std::size_t size)
{
    void* block = allocateBlock(size);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

}  // namespace

void* operator new(std::size_t size)
{
    return allocateOrThrow(size);
}

void* operator new[](std::size_t size)
{
    return allocateOrThrow(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateBlock(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateBlock(size);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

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
