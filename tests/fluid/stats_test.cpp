#include "fluid/fluid_stats.h"

#include "fluid/fluid_test_world.h"
#include "platform/compute/cpu/cpu_backend.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

// The CPU backend with a say in how long its held-back work took.
class HeldBackProbe final : public pf::ComputeBackend {
public:
    explicit HeldBackProbe(int threads) : _cpu(threads) {}
    double laterMs = 0.0;  // added to what the real backend reports

    const char* name() const override { return _cpu.name(); }
    pf::BufferHandle CreateBuffer(uint32_t count, uint32_t stride) override {
        return _cpu.CreateBuffer(count, stride);
    }
    void ReleaseBuffer(pf::BufferHandle b) override { _cpu.ReleaseBuffer(b); }
    bool IsLive(pf::BufferHandle b) const override { return _cpu.IsLive(b); }
    bool WriteBuffer(pf::BufferHandle b, size_t offset, const void* src, size_t bytes) override {
        return _cpu.WriteBuffer(b, offset, src, bytes);
    }
    bool ReadBuffer(pf::BufferHandle b, size_t offset, void* dst, size_t bytes) override {
        return _cpu.ReadBuffer(b, offset, dst, bytes);
    }
    pf::TextureHandle CreateTexture(const pf::TextureView& v) override { return _cpu.CreateTexture(v); }
    void ReleaseTexture(pf::TextureHandle t) override { _cpu.ReleaseTexture(t); }
    void Dispatch(const pf::DispatchCall& c) override { _cpu.Dispatch(c); }
    void RequestReadback(pf::BufferHandle b, pf::ReadbackCallback cb) override {
        _cpu.RequestReadback(b, std::move(cb));
    }
    void PumpReadbacks() override { _cpu.PumpReadbacks(); }
    int pendingReadbacks() const override { return _cpu.pendingReadbacks(); }
    double heldBackMs() const override { return _cpu.heldBackMs() + laterMs; }
    void SetThreadCount(int threads) override { _cpu.SetThreadCount(threads); }
    int threadCount() const override { return _cpu.threadCount(); }

private:
    pf::CpuBackend _cpu;
};

// What the solver's step costs includes the work the backend held back and ran after the step
// returned: --stats once reported about half the real figure. Counted once, in its own step.
TEST(FluidStats, StepTimeIncludesTheWorkRunAfterTheStep) {
    pf::ComputeDevice::Shutdown();
    auto probe = std::make_unique<HeldBackProbe>(2);
    HeldBackProbe* held = probe.get();
    pf::ComputeDevice::Init(std::move(probe));
    {
        FluidTestWorld w;
        w.Run(3);
        const double stepOnly = w.fluid()->lastStepMs();
        held->laterMs += 1e6;  // the step's held-back work ran after it, and took that long
        EXPECT_GE(w.fluid()->lastStepMs(), stepOnly + 1e6 - 1e-6);
        w.Run(1);
        EXPECT_LT(w.fluid()->lastStepMs(), 1e6) << "the next step does not count it again";
    }
    pf::ComputeDevice::Shutdown();
}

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
    for (const char* key : {"frames", "particles", "sim_ms_median", "sim_ms_p95", "bounds", "nan",
                            "peak_sound", "mean_speed", "coverage"})
        EXPECT_TRUE(j.contains(key)) << key;
    EXPECT_EQ(j["frames"], 10);
    EXPECT_EQ(j["particles"], 4096);
    EXPECT_EQ(j["bounds"].size(), 4u);
    EXPECT_GT(j["sim_ms_median"].get<double>(), 0.0);
    EXPECT_DOUBLE_EQ(Percentile({1, 2, 3, 4, 5}, 0.5), 3.0);
    EXPECT_DOUBLE_EQ(Percentile({}, 0.95), 0.0);
}

}  // namespace
