/*
 * Checks the fluid statistics twice: on hand-built particle and sound arrays whose figures can be
 * worked out on paper, and through the collector, sampled after each frame of a test world and
 * read back as JSON.
 */
#include "fluid/fluid_stats.h"

#include "fluid/fluid_test_world.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

TEST(FluidStats, FiguresOfASmallFixture) {
    std::vector<PtclDataStruct> ps(64 * 4);
    // Four particles in every cell of the 8 x 8 grid over a box of half size (8, 8)...
    for (int i = 0; i < 256; ++i) {
        // Four consecutive indices share a cell: i = 37 gives cell 9, column 1 and row 1, so the
        // particle sits at (-5, -5).
        const int cell = i / 4;
        ps[size_t(i)].pos = {-7.f + 2.f * float(cell % 8), -7.f + 2.f * float(cell / 8)};
        ps[size_t(i)].velocity = {3.f, 4.f};
    }
    std::vector<float> sound(ps.size(), 0.1f);
    sound[5] = 7.f;
    FluidSnapshotStats s = ComputeFluidStats(ps, sound, {8.f, 8.f});
    EXPECT_FLOAT_EQ(s.coverage, 1.f);
    EXPECT_FLOAT_EQ(s.mean_speed, 5.f);
    EXPECT_FLOAT_EQ(s.peak_sound, 7.f);
    EXPECT_EQ(s.bounds, pf::Vec4(-7.f, -7.f, 7.f, 7.f));
    EXPECT_EQ(s.nan, 0);
    // ...then half the grid emptied into one cell, and a broken particle.
    for (int i = 0; i < 128; ++i) ps[size_t(i)].pos = {7.f, 7.f};
    ps[200].pos.x = NAN;
    sound[6] = INFINITY;
    s = ComputeFluidStats(ps, sound, {8.f, 8.f});
    // Cells 0 to 31 are now empty and their particles join cell 63, already occupied. Particle 200
    // leaves cell 50, which keeps three others, so 32 of 64 cells stay covered.
    EXPECT_NEAR(s.coverage, 32.f / 64.f, 1e-6f);
    // One count for the particle, one for the infinite sound value.
    EXPECT_EQ(s.nan, 2);
    EXPECT_TRUE(std::isfinite(s.bounds.x));
}

TEST(FluidStats, CollectorJsonHasEveryKey) {
    FluidTestWorld w;
    FluidStatsCollector c;
    for (int i = 0; i < 10; ++i) {
        w.Run(1);
        c.OnFrame();
    }
    const auto j = nlohmann::json::parse(c.ToJson());
    for (const char* key : {"frames", "particles", "sim_ms_median", "sim_ms_p95", "bounds", "nan", "peak_sound",
                            "mean_speed", "coverage"})
        EXPECT_TRUE(j.contains(key)) << key;
    EXPECT_EQ(j["frames"], 10);
    EXPECT_EQ(j["particles"], 4096);
    EXPECT_EQ(j["bounds"].size(), 4u);
    EXPECT_GT(j["sim_ms_median"].get<double>(), 0.0);
    EXPECT_DOUBLE_EQ(Percentile({1, 2, 3, 4, 5}, 0.5), 3.0);
    EXPECT_DOUBLE_EQ(Percentile({}, 0.95), 0.0);
}

}  // namespace
