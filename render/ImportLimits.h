#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What one model import may take. A lying header is refused before the import by what the file's bytes can hold
// (ModelHeaderCheck). Past that, a format that stores every vertex in the file may ask for a fixed number of bytes
// for each byte of the file (and a floor that every small file gets); a format that may generate or decompress
// geometry its bytes do not store (AC3D subdivision, NFF primitives, Draco-compressed glTF) is held instead to one
// fixed allowance that no real model reaches and the machine survives: bytes asked for, and vertices read (unless
// the file is so large that its bytes alone allow it more).
class ImportLimits {
public:
    // The limit that refused an import.
    enum class Passed { None, Header, Requests, Vertices };

    // The limits of importing a file of `size` bytes from `data`, named with `extension` (lower-case, "" for none).
    // Assimp takes a format by the extension, or failing that by the marks of the contents, so either may point to a
    // generating one.
    static ImportLimits of(const char* data, std::size_t size, const std::string& extension);

    // Whether the fixed allowance holds the file: its format may make more geometry than its bytes store.
    bool generating() const { return generates; }
    // The most bytes the import may ask for, all its requests added up, the mesh steps and the triangles included.
    std::size_t requestBytes() const { return requests; }
    // The most vertices the read may give the mesh steps, all meshes together.
    std::uint64_t mostVertices() const { return vertices; }
    // The vertices the file's own directives will make Assimp generate, where they say (ModelHeaderCheck); a file
    // foretold to pass mostVertices is refused before it is read.
    std::uint64_t foretoldVertices() const { return foretold; }
    // What a file refused by `passed` went past, as the data checker words it ("" for none).
    std::string describe(Passed passed) const;

private:
    bool generates = false;
    std::size_t requests = 0;
    std::uint64_t vertices = 0;
    std::uint64_t foretold = 0;
};
