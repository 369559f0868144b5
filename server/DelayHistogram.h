#pragma once

#include <cstdint>
#include <vector>

// Durations counted in buckets of 0.1 ms up to one second (longer ones in the last bucket), so that a server counting
// thousands of commands a second holds 40 KB whatever it counts. A percentile is the upper edge of its bucket: never
// below the true value, and at most 0.1 ms above it below one second.
class DelayHistogram {
public:
    DelayHistogram();

    void add(double seconds);
    void clear();
    std::uint64_t count() const { return total; }
    // The smallest bucket edge, in milliseconds, at or below which `fraction` (0 to 1) of the durations lie; 0 when
    // empty.
    double percentileMilliseconds(double fraction) const;

private:
    std::vector<std::uint32_t> buckets;
    std::uint64_t total = 0;
};
