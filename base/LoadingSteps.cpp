/*
 * Keeps one listener for the whole process in a function-local static; listen replaces it and done
 * calls it when set.
 */
#include "base/LoadingSteps.h"

#include <utility>

namespace {

LoadingSteps::Listener& listener()
{
    static LoadingSteps::Listener current;
    return current;
}

}  // namespace

void LoadingSteps::listen(Listener newListener)
{
    listener() = std::move(newListener);
}

void LoadingSteps::done(const char* step, const char* kind)
{
    if (listener())
        listener()(step, kind);
}
