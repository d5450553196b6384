// Whole-frame behaviour of the fluid kernels on the rig (the solver's dispatch sequence, 4
// sub-steps a frame, grid sort included), over simulated seconds of a virtual 60 Hz clock.
#include "bench/fluid_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

using fluidscene::Config;
using fluidscene::Layout;
using fluidscene::Scene;
using fluidscene::Stats;
using fluidscene::TouchRecord;

constexpr float FRAME = 1.f / 60.f;
constexpr float CALM_SOUND = 0.3f;
constexpr float CALM_MEAN_SPEED = 0.1f;  // units per second, the box is about 19 x 33 units

class FluidBehaviourTest : public ::testing::Test {
protected:
    void SetUp() override { pf::ComputeDevice::Init({pf::ComputeBackendKind::Cpu, 2}); }
    void TearDown() override { pf::ComputeDevice::Shutdown(); }

    static void Run(Scene& s, int frames) {
        for (int f = 0; f < frames; ++f) s.Frame(FRAME);
    }
};

struct FillCase {
    Layout layout;
    pf::Vec2Int px;
    const char* name;
};

// From its ellipses the fluid fills the box within 4 s and then settles: silent and slow by 6 s.
// Divided bands keep their order while they spread.
TEST_F(FluidBehaviourTest, FillsTheBoxThenCalmsDown) {
    const FillCase cases[] = {{Layout::Mix, {1080, 1920}, "mix portrait"},
                              {Layout::Mix, {2400, 1080}, "mix landscape"},
                              {Layout::Div, {1080, 1920}, "div portrait"},
                              {Layout::Div, {1920, 1080}, "div landscape"}};
    for (const FillCase& c : cases) {
        Config cfg;
        cfg.ptclCnt = 8192;
        cfg.layout = c.layout;
        cfg.screenPx = c.px;
        Scene s(cfg);
        Run(s, 240);
        const Stats at4 = s.ComputeStats();
        EXPECT_GE(at4.coverage, 0.9f) << c.name;
        if (c.layout == Layout::Div) {
            // Material 0 on top (portrait) or on the left (landscape), then 1, then 2.
            double sum[3] = {}, cnt[3] = {};
            for (const auto& r : s.Particles()) {
                sum[r.matIdx] += s.metrics().landscape ? -r.pos.x : r.pos.y;
                cnt[r.matIdx] += 1;
            }
            EXPECT_GT(sum[0] / cnt[0], sum[1] / cnt[1] + 2.0) << c.name;
            EXPECT_GT(sum[1] / cnt[1], sum[2] / cnt[2] + 2.0) << c.name;
        }
        // What is left of the slosh swings the loudest particle up and down about once a second,
        // so one frame can land anywhere on that swing: the last half second's median is the level.
        Run(s, 90);
        std::vector<float> peaks;
        for (int f = 0; f < 30; ++f) {
            Run(s, 1);
            peaks.push_back(s.ComputeStats().peakSound);
        }
        std::nth_element(peaks.begin(), peaks.begin() + peaks.size() / 2, peaks.end());
        const Stats at6 = s.ComputeStats();
        EXPECT_LE(peaks[peaks.size() / 2], CALM_SOUND) << c.name;
        EXPECT_LT(at6.meanSpeed, CALM_MEAN_SPEED) << c.name;
        EXPECT_EQ(at6.nan, 0) << c.name;
    }
}

// A tap (one power-20 record) rings clearly; a finger held still stays gentle.
TEST_F(FluidBehaviourTest, TapSplashesAndAHeldFingerStaysGentle) {
    Config cfg;
    cfg.ptclCnt = 8192;
    Scene s(cfg);
    Run(s, 360);
    const PtclTchDataStruct tap = TouchRecord({1.f, -2.f}, 0.8f * 2.9f, 20.f);
    s.Frame(FRAME, {}, {&tap, 1});
    float peak = s.ComputeStats().peakSound;
    for (int f = 0; f < 5; ++f) {
        s.Frame(FRAME);
        peak = std::max(peak, s.ComputeStats().peakSound);
    }
    EXPECT_GE(peak, 5.f);
    EXPECT_LE(peak, 20.f);

    Run(s, 300);  // settle again
    float held = 0.f;
    for (int f = 0; f < 60; ++f) {  // one second, after the radius and power ramps
        const PtclTchDataStruct keep = TouchRecord({-2.f, 3.f}, 2.9f, 0.3f);
        s.Frame(FRAME, {}, {&keep, 1});
        held = std::max(held, s.ComputeStats().peakSound);
    }
    EXPECT_GT(held, CALM_SOUND);  // it does push
    EXPECT_LT(held, 4.f);         // but nowhere near a tap
}

// Abuse: huge flow both ways, 200 bursts a frame in corners and on walls, degenerate and huge
// frame times, the screen flipping between portrait and landscape (with and without turning the
// particles). Nothing leaves the grid's box and nothing becomes NaN or infinite.
TEST_F(FluidBehaviourTest, StaysBoundedAndFiniteUnderAbuse) {
    Config cfg;
    cfg.ptclCnt = 4096;
    Scene s(cfg);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> uni(-1.f, 1.f);
    const float frameTimes[] = {FRAME, 0.f, 1e-6f, 10.f, FRAME, 0.025f};
    std::vector<PtclTchDataStruct> touches(200);
    for (int f = 0; f < 1500; ++f) {
        if (f % 250 == 125) {
            const bool portrait = (f / 250) % 2 == 0;
            s.Resize(portrait ? pf::Vec2Int{1080, 1920} : pf::Vec2Int{1920, 1080}, (f / 500) % 2 ? 90 : 0);
        }
        const pf::Vec2 h = s.metrics().simHalf;
        for (auto& t : touches) {
            const pf::Vec2 corner(uni(rng) > 0.f ? h.x : -h.x, uni(rng) > 0.f ? h.y : -h.y);
            const pf::Vec2 wall(uni(rng) * h.x, uni(rng) > 0.f ? h.y : -h.y);
            t = TouchRecord(uni(rng) > 0.f ? corner : wall, 0.8f * 2.9f, 20.f);
        }
        const pf::Vec2 flow = pf::Vec2(uni(rng), uni(rng)) * 1e5f;
        const bool tapping = f % 3 == 0;
        s.Frame(frameTimes[f % 6], flow, tapping ? std::span<const PtclTchDataStruct>(touches)
                                                  : std::span<const PtclTchDataStruct>());
        if (f % 25 == 0 || f == 1499) {
            const Stats st = s.ComputeStats();
            ASSERT_EQ(st.nan, 0) << "frame " << f;
            ASSERT_TRUE(st.insideMax) << "frame " << f << " bounds " << st.bounds.x << " " << st.bounds.y << " "
                                      << st.bounds.z << " " << st.bounds.w;
        }
    }
}

std::vector<uint8_t> RunScripted(int threads) {
    pf::ComputeDevice::SetThreadCount(threads);
    Config cfg;
    cfg.ptclCnt = 8192;
    cfg.layout = Layout::Div;
    Scene s(cfg);
    for (int f = 0; f < 90; ++f) {
        const PtclTchDataStruct t = TouchRecord({std::sin(float(f) * 0.1f) * 5.f, 2.f}, 2.f, f % 30 == 0 ? 20.f : 0.3f);
        s.Frame(FRAME, pf::Vec2(f % 20 == 0 ? 40.f : 0.f, 0.f), {&t, 1});
    }
    const auto p = s.Particles();
    std::vector<uint8_t> bytes(p.size() * sizeof(PtclDataStruct));
    std::memcpy(bytes.data(), p.data(), bytes.size());
    return bytes;
}

// The same inputs give bit-identical particles whatever the number of workers.
TEST_F(FluidBehaviourTest, BitIdenticalAcrossThreadCounts) {
    const std::vector<uint8_t> one = RunScripted(1);
    EXPECT_EQ(RunScripted(2), one);
    EXPECT_EQ(RunScripted(4), one);
}

}  // namespace
