/*
 * Counts requests even past the last value, so drewAll() also detects surplus draws.
 */
#include "app/RecordedDraws.h"

void RecordedDraws::startFrame(const std::vector<int>& values)
{
    draws = &values;
    asked = 0;
}

int RecordedDraws::next()
{
    const std::size_t index = asked++;
    return draws != nullptr && index < draws->size() ? (*draws)[index] : 0;
}
