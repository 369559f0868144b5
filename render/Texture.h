#pragma once

#include <string>

#include <GL/glew.h>

// One GL 2D texture; id is 0 when the picture could not be loaded.
class Texture {
public:
    GLuint id = 0;

    Texture() = default;
    explicit Texture(std::string path);
    // Loads a PNG or BMP with its first row at the bottom; wrap repeat, nearest filtering, no mipmaps.
    // Prints nothing on failure, id then staying 0, except for a picture larger than GL takes or than 256 MB,
    // which is refused before it is decoded with one line naming it (see PictureFile).
    void load(std::string path);
};
