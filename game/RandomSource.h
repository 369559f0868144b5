#pragma once

// Where the rules draw their random numbers (card kinds, spawn places): one value per draw, in 0..2^31-1 like the
// C library's rand, so that "value % n" picks among n.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual int next() = 0;

    // The C library's rand, never seeded: the game's own source, shared by every world that is not given another.
    static RandomSource& cLibrary();
};
