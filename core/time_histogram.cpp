/*
 * Add turns a duration into a logarithmic bucket index and counts it; Quantile turns p into a
 * fractional rank and walks the counts back to a duration. Counts, total and extremes change
 * together, because the walk relies on the counts adding up to the total.
 */
#include "core/time_histogram.h"

#include <algorithm>
#include <cmath>

namespace {

int BucketOf(double ms) {
    if (!(ms > 0)) return 0;
    // 1 ms gives (0 + 10) * 256, bucket 2560. The clamp comes before the cast, so infinity still
    // converts to a valid index.
    const double b = (std::log2(ms) - TimeHistogram::MIN_EXPONENT) * TimeHistogram::STEPS_PER_OCTAVE;
    return int(std::clamp(b, 0.0, double(TimeHistogram::BUCKETS - 1)));
}

double BucketStart(int b) {
    return std::exp2(double(b) / TimeHistogram::STEPS_PER_OCTAVE + TimeHistogram::MIN_EXPONENT);
}

}  // namespace

TimeHistogram::TimeHistogram() : _counts(BUCKETS, 0) {
}

void TimeHistogram::Add(double ms) {
    if (std::isnan(ms)) return;
    ++_counts[size_t(BucketOf(ms))];
    // The first duration replaces the initial zeros, so _count must still hold the old total here.
    _min = _count ? std::min(_min, ms) : ms;
    _max = _count ? std::max(_max, ms) : ms;
    ++_count;
}

void TimeHistogram::Clear() {
    std::fill(_counts.begin(), _counts.end(), 0u);
    _count = 0;
    _min = _max = 0;
}

// The rank-th smallest duration (from 0), spread evenly over its bucket's width and held to the
// durations really seen, so the ends and a run of one repeated duration come back exact.
double TimeHistogram::valueAtRank(uint64_t rank) const {
    if (rank == 0) return _min;
    if (rank + 1 >= _count) return _max;
    uint64_t below = 0;
    for (int b = 0; b < BUCKETS; ++b) {
        const uint64_t c = _counts[size_t(b)];
        if (rank < below + c) {
            const double lo = BucketStart(b), hi = BucketStart(b + 1);
            const double v = lo + (hi - lo) * (double(rank - below) + 0.5) / double(c);
            return std::clamp(v, _min, _max);
        }
        below += c;
    }
    return _max;
}

double TimeHistogram::Quantile(double p) const {
    if (_count == 0) return 0.0;
    const double pos = std::clamp(p, 0.0, 1.0) * double(_count - 1);
    const uint64_t lo = uint64_t(std::floor(pos)), hi = uint64_t(std::ceil(pos));
    const double a = valueAtRank(lo);
    // Four durations and p = 0.5 give pos 1.5, halfway between ranks 1 and 2.
    return hi == lo ? a : a + (valueAtRank(hi) - a) * (pos - double(lo));
}
