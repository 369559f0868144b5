/*
 * Wraps std::rand in one function-local static object, so its callers share one sequence.
 */
#include "game/RandomSource.h"

#include <cstdlib>

namespace {

class CLibraryRandom : public RandomSource {
public:
    int next() override { return std::rand(); }
};

}  // namespace

RandomSource& RandomSource::cLibrary()
{
    static CLibraryRandom source;
    return source;
}
