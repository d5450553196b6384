// The solver and rotation kernels on small hand-made inputs: what each one writes, what it
// carries over, and that bad inputs stay contained.
#include "bench/fluid_scene.h"
#include "shaders/cpu/grid_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

class FluidKernelsTest : public ::testing::Test {
protected:
    void SetUp() override { pf::ComputeDevice::Init({pf::ComputeBackendKind::Cpu, 2}); }
    void TearDown() override { pf::ComputeDevice::Shutdown(); }
};

struct TurnCase {
    int deg;
    pf::Vec2 in, out;
};

// The screen turns counter-clockwise by RotateDeg with the device; a spot of the glass at (x, y)
// in the old axes is at (-y, x) in the new ones for +90. Everything but position and velocity
// is kept.
TEST_F(FluidKernelsTest, RotationKeepsEachParticleOnTheSameSpotOfTheGlass) {
    shaders::RegisterCpuPrograms();
    const TurnCase cases[] = {{90, {1, 0}, {0, 1}},    {90, {0, 2}, {-2, 0}},  {-90, {1, 0}, {0, -1}},
                              {180, {3, -1}, {-3, 1}}, {-270, {1, 0}, {0, 1}}, {270, {0, 1}, {1, 0}}};
    for (const TurnCase& c : cases) {
        std::vector<PtclDataStruct> p(256);
        for (size_t i = 0; i < p.size(); ++i) {
            p[i].ptclIdx = uint32_t(i * 3);
            p[i].matIdx = int(i % 7);
            p[i].size = 0.1f + float(i) * 1e-3f;
            p[i].pos = c.in;
            p[i].velocity = c.in * 2.f;
        }
        pf::ComputeProgram cs(shaders::ROTATION_PROGRAM);
        pf::GpuBuffer src(256, 72), dst(256, 72);
        src.SetData(p);
        const float a = float(c.deg) * 0.017453292f;
        cs.SetFloat("_Cos", std::cos(a));
        cs.SetFloat("_Sin", std::sin(a));
        cs.SetBuffer(0, "_BufPtcl", src);
        cs.SetBuffer(0, "_BufPtclRW", dst);
        ASSERT_TRUE(cs.Dispatch(0, 1, 1, 1));
        const auto out = dst.GetData<PtclDataStruct>();
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(out[i].pos.x, c.out.x, 1e-5f) << c.deg;
            EXPECT_NEAR(out[i].pos.y, c.out.y, 1e-5f) << c.deg;
            EXPECT_NEAR(out[i].velocity.x, 2.f * c.out.x, 1e-5f) << c.deg;
            EXPECT_EQ(out[i].ptclIdx, p[i].ptclIdx);
            EXPECT_EQ(out[i].matIdx, p[i].matIdx);
            EXPECT_EQ(out[i].size, p[i].size);
        }
    }
}

// Only the colour variant touches the drawing attributes; both write the sound value.
TEST_F(FluidKernelsTest, IntegrateCarriesDrawingAttributesAndColourRecomputesThem) {
    fluidscene::Config cfg;
    cfg.ptclCnt = 4096;
    fluidscene::Scene s(cfg);
    std::vector<PtclDataStruct> p = s.Particles();
    for (auto& r : p) {
        r.finalCol = pf::Vec4(0.25f, 0.5f, 0.75f, 1.f);
        r.quaternion = pf::Vec4(0.f, 0.f, 0.f, 1.f);
        r.velocity = pf::Vec2(1.f, 0.f);
    }
    s.SetParticles(p);
    s.SetFrameConstants(0.005f, {}, {});
    s.GridSort();
    s.Density();
    s.Force();
    s.IntegrateOnly(false);
    s.Integrate(false);  // the same again, then swap to read it
    for (const auto& r : s.Particles()) {
        ASSERT_EQ(r.finalCol, pf::Vec4(0.25f, 0.5f, 0.75f, 1.f));
        ASSERT_EQ(r.quaternion, pf::Vec4(0.f, 0.f, 0.f, 1.f));
    }
    s.GridSort();
    s.Density();
    s.Force();
    s.Integrate(true);
    const auto sound = s.Sound();
    const auto q = s.Particles();
    int rolled = 0;
    for (size_t i = 0; i < q.size(); ++i) {
        const auto& r = q[i];
        const float len = std::sqrt(glm::dot(r.quaternion, r.quaternion));
        ASSERT_NEAR(len, 1.f, 1e-5f);
        rolled += r.quaternion.w < 1.f ? 1 : 0;
        // The rig's materials: tint 10, add (0,0,0,1), density colour 1; the matcap is grey-ish.
        ASSERT_GT(r.finalCol.x, 0.f);
        ASSERT_LE(r.finalCol.w, 1.f);
        ASSERT_NEAR(sound[i], std::sqrt(glm::dot(r.velocity, r.velocity)), 1e-5f);
    }
    EXPECT_GT(rolled, int(q.size()) / 2);  // moving particles roll
}

// Non-finite or absurd constants and touch records never reach the particles.
TEST_F(FluidKernelsTest, BadInputsStayContained) {
    fluidscene::Config cfg;
    cfg.ptclCnt = 4096;
    fluidscene::Scene s(cfg);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    std::vector<PtclTchDataStruct> touches = {{{nan, 0.f}, 20.f, 2.f, 4.f},
                                              {{0.f, 0.f}, inf, 2.f, 4.f},
                                              {{0.f, 0.f}, 20.f, nan, 4.f},
                                              {{1.f, 1.f}, 1e30f, 1e30f, 1e30f},
                                              {{0.f, 0.f}, -1e9f, 0.5f, 0.25f}};
    s.SetFrameConstants(0.005f, pf::Vec2(nan, inf), touches);
    for (int i = 0; i < 8; ++i) s.SubStep(i == 7);
    s.fluidProgram().SetFloat("_TimeDelta", nan);
    s.fluidProgram().SetFloat("_WallStiffness", inf);
    s.fluidProgram().SetFloat("_DensityCoef", -1.f);
    s.SubStep(true);
    s.fluidProgram().SetFloat("_TimeDelta", 1e9f);
    s.fluidProgram().SetFloat("_Viscosity", 1e9f);
    s.SubStep(true);
    const fluidscene::Stats st = s.ComputeStats();
    EXPECT_EQ(st.nan, 0);
    EXPECT_TRUE(st.insideMax);
}

enum class AfterDensity { Nothing, MoveOneGroup, NarrowTheGrid };

struct ListCase {
    AfterDensity change;
    const char* name;
};

// The force pass reuses the neighbour lists of the density pass only while they are the ones it
// would build itself. Against a run where another fluid's density pass has replaced them (so the
// force pass must build its own), the result is the same bit for bit: as it stands, with the
// particles of one group moved after the density pass, and with the grid's neighbourhoods
// narrowed after it (stale lists would pair the wrong ones, or index another band).
TEST_F(FluidKernelsTest, ForceGivesTheSameBitsWhetherTheDensityListsAreReusedOrRebuilt) {
    fluidscene::Config cfg;
    cfg.ptclCnt = 4096;
    fluidscene::Scene s(cfg);
    cfg.seed = 7;
    fluidscene::Scene other(cfg);
    for (int f = 0; f < 30; ++f) s.Frame(1.f / 60.f);
    other.Frame(1.f / 60.f);
    const std::vector<PtclDataStruct> start = s.Particles();
    auto step = [&](AfterDensity change, bool otherInBetween) {
        s.SetParticles(start);
        s.GridSort();
        s.Density();
        if (change == AfterDensity::MoveOneGroup) {
            std::vector<PtclDataStruct> p = s.Particles();
            for (size_t i = 256; i < 512; ++i) p[i].pos.x += 0.1f;  // one group: its neighbours see it
            s.SetParticles(p);
        }
        if (change == AfterDensity::NarrowTheGrid) {  // each cell's rows lose their second half
            std::vector<shaders::AroundRange> around = s.aroundBuffer().GetData<shaders::AroundRange>();
            for (shaders::AroundRange& a : around)
                for (shaders::CellRange& rg : a.rows) rg.end = rg.first + (rg.end - rg.first) / 2;
            s.aroundBuffer().SetData(std::span<const shaders::AroundRange>(around));
        }
        if (otherInBetween) {
            other.GridSort();
            other.Density();
        }
        s.Force();
        s.Integrate(false);
        return s.Particles();
    };
    const ListCase cases[] = {{AfterDensity::Nothing, "as it stands"},
                              {AfterDensity::MoveOneGroup, "moved after the density pass"},
                              {AfterDensity::NarrowTheGrid, "grid narrowed after the density pass"}};
    std::vector<PtclDataStruct> asItStands;
    for (const ListCase& c : cases) {
        const std::vector<PtclDataStruct> reused = step(c.change, false);
        const std::vector<PtclDataStruct> rebuilt = step(c.change, true);
        ASSERT_EQ(reused.size(), rebuilt.size());
        EXPECT_EQ(std::memcmp(reused.data(), rebuilt.data(), reused.size() * sizeof(PtclDataStruct)), 0)
            << c.name;
        EXPECT_NE(std::memcmp(reused.data(), start.data(), reused.size() * sizeof(PtclDataStruct)), 0)
            << c.name;
        if (c.change == AfterDensity::Nothing)
            asItStands = reused;
        else  // the change reached the force pass
            EXPECT_NE(std::memcmp(reused.data(), asItStands.data(), reused.size() * sizeof(PtclDataStruct)),
                      0)
                << c.name;
    }
}

}  // namespace
