#pragma once
// TimeHistogram: durations in milliseconds counted in fixed buckets, so a run of any length (a
// screen saver runs for days) keeps the same 27 KiB instead of one number per frame. Buckets are
// 1/256 of an octave (0.27 % wide) from about 1 microsecond to 131 seconds; a quantile is read
// back by its rank inside its bucket, so it lies within one bucket's width of the exact one and
// the smallest and largest durations are exact. Main thread only.
#include <cstdint>
#include <vector>

class TimeHistogram {
public:
    static constexpr int STEPS_PER_OCTAVE = 256;
    static constexpr int MIN_EXPONENT = -10;  // 2^-10 ms
    static constexpr int MAX_EXPONENT = 17;   // 2^17 ms
    static constexpr int BUCKETS = (MAX_EXPONENT - MIN_EXPONENT) * STEPS_PER_OCTAVE;

    TimeHistogram();
    // Durations outside the range count in the first or last bucket (NaN is ignored).
    void Add(double ms);
    void Clear();
    uint64_t count() const { return _count; }
    // Like Percentile over every duration added; p in 0..1, 0 when empty.
    double Quantile(double p) const;

private:
    double valueAtRank(uint64_t rank) const;

    std::vector<uint32_t> _counts;
    uint64_t _count = 0;
    double _min = 0, _max = 0;
};
