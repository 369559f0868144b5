#pragma once

#include <cstddef>
#include <string>

// Looks at a model file before Assimp does: in the formats whose header or keywords promise counts that Assimp
// allocates for at once (OFF, PLY, ASE, MD5, AC3D, text DirectX, MD2, MD3, MS3D, binary STL, 3DS), a file that
// promises more items than its bytes can hold is refused. Assimp reads a file as the format its extension names, or,
// failing that, as the first whose marks it finds in the contents, so each check runs when either points to it.
// An MD5 file whose last byte is inside a token is refused too: Assimp's parser would read on past its end.
class ModelHeaderCheck {
public:
    // True when the file's bytes promise more than they hold; extension is the file's ("off", "X" or "" for none).
    static bool refuses(const char* data, std::size_t size, const std::string& extension);
    // The same for a file on disk, read whole; a file that cannot be read is left to Assimp.
    static bool refusesFile(const std::string& path);
    // The extension of a path as Assimp takes it: what follows the last dot, lower-cased; "" when there is none.
    static std::string extensionOf(const std::string& path);
};
