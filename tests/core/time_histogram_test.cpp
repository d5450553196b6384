#include "core/time_histogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

double Exact(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const double pos = p * double(v.size() - 1);
    const size_t lo = size_t(std::floor(pos)), hi = size_t(std::ceil(pos));
    return v[lo] + (v[hi] - v[lo]) * (pos - double(lo));
}

// One bucket is 2^(1/256) wide: a quantile may be off by that factor, never more.
constexpr double BUCKET = 1.0027112750502025;

struct Distribution {
    const char* name;
    std::vector<double> values;
};

std::vector<Distribution> Distributions() {
    std::mt19937 rng(7);
    std::vector<double> frames, paced, steady(5000, 16.667), tiny, spread;
    std::normal_distribution<double> jitter(16.7, 1.5);
    for (int i = 0; i < 20000; ++i) frames.push_back(std::max(0.1, jitter(rng)));
    // A window that misses vsync now and then: two clusters, the 99th percentile in the second.
    for (int i = 0; i < 20000; ++i)
        paced.push_back(i % 40 == 0 ? 33.3 + 0.01 * (i % 7) : 16.6 + 0.001 * (i % 13));
    std::uniform_real_distribution<double> micro(0.002, 0.02), wide(0.01, 90000.0);
    for (int i = 0; i < 3000; ++i) tiny.push_back(micro(rng)), spread.push_back(wide(rng));
    return {{"frame times", frames}, {"missed vsync", paced},   {"one repeated time", steady},
            {"microseconds", tiny},  {"ms to minutes", spread}, {"a single frame", {4.25}}};
}

TEST(TimeHistogram, QuantilesStayWithinOneBucketOfTheExactOnes) {
    for (const Distribution& d : Distributions()) {
        TimeHistogram h;
        for (double v : d.values) h.Add(v);
        EXPECT_EQ(h.count(), d.values.size()) << d.name;
        for (double p : {0.0, 0.01, 0.5, 0.95, 0.99, 1.0}) {
            const double exact = Exact(d.values, p), got = h.Quantile(p);
            EXPECT_LE(got, exact * BUCKET) << d.name << " p=" << p;
            EXPECT_GE(got, exact / BUCKET) << d.name << " p=" << p;
        }
        // The ends are kept exactly, and so is a duration that never varies.
        EXPECT_EQ(h.Quantile(0), *std::min_element(d.values.begin(), d.values.end())) << d.name;
        EXPECT_EQ(h.Quantile(1), *std::max_element(d.values.begin(), d.values.end())) << d.name;
    }
}

TEST(TimeHistogram, OddDurationsAndClearing) {
    TimeHistogram h;
    EXPECT_EQ(h.Quantile(0.5), 0.0);  // nothing yet
    h.Add(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(h.count(), 0u);
    // Zero, a negative clock step and a stall of an hour still count, at the range's ends.
    for (double v : {0.0, -3.0, 3.6e6, 16.0, 16.0}) h.Add(v);
    EXPECT_EQ(h.count(), 5u);
    EXPECT_EQ(h.Quantile(0), -3.0);
    EXPECT_EQ(h.Quantile(1), 3.6e6);
    EXPECT_NEAR(h.Quantile(0.5), 16.0, 16.0 * (BUCKET - 1));
    h.Clear();
    EXPECT_EQ(h.count(), 0u);
    EXPECT_EQ(h.Quantile(0.99), 0.0);
    h.Add(2.0);
    EXPECT_EQ(h.Quantile(0.5), 2.0);  // nothing of before the clear is left
}

}  // namespace
