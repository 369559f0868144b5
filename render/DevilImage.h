#pragma once

// One DevIL image, generated and bound while the object lives and deleted with it. Pictures loaded into it arrive
// with their first row at the bottom, the order GL and the terrain read them in, whatever the file records.
// DevIL must have been initialised (ilInit).
class DevilImage {
public:
    DevilImage();
    ~DevilImage();
    DevilImage(const DevilImage&) = delete;
    DevilImage& operator=(const DevilImage&) = delete;

private:
    unsigned int name = 0;
};
