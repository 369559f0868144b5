#include "server/DelayHistogram.h"

#include <cmath>

namespace {

// 0.1 ms per bucket, 10,000 buckets below one second, and one for everything longer.
const double kBucketSeconds = 0.0001;
const std::size_t kBuckets = 10001;

}  // namespace

DelayHistogram::DelayHistogram() : buckets(kBuckets, 0) {}

void DelayHistogram::add(double seconds)
{
    // Bucket i holds durations above (i - 1) * 0.1 ms up to i * 0.1 ms; a negative one (clocks read in another
    // order) counts as none, and one of a second or more (or NaN) as the longest.
    std::size_t index = kBuckets - 1;
    if (seconds <= 0.0)
        index = 0;
    else if (seconds < static_cast<double>(kBuckets - 1) * kBucketSeconds)
        index = static_cast<std::size_t>(std::ceil(seconds / kBucketSeconds));
    if (buckets[index] != UINT32_MAX)
        ++buckets[index];
    ++total;
}

void DelayHistogram::clear()
{
    buckets.assign(kBuckets, 0);
    total = 0;
}

double DelayHistogram::percentileMilliseconds(double fraction) const
{
    if (total == 0)
        return 0.0;
    const double wanted = std::ceil(fraction * static_cast<double>(total));
    const std::uint64_t rank = wanted < 1.0 ? 1 : static_cast<std::uint64_t>(wanted);
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < kBuckets; ++i) {
        seen += buckets[i];
        if (seen >= rank)
            return static_cast<double>(i) * kBucketSeconds * 1000.0;
    }
    return static_cast<double>(kBuckets - 1) * kBucketSeconds * 1000.0;
}
