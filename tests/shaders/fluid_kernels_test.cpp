// The solver and rotation kernels on small hand-made inputs: what each one writes, what it
// carries over, and that bad inputs stay contained.
#include "bench/fluid_scene.h"
#include "fluid/sph_model.h"
#include "platform/compute/cpu/cpu_backend.h"
#include "shaders/cpu/grid_layout.h"
#include "shaders/cpu/simd_form.h"
#include "shaders/program_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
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

// A particle whose position or velocity came in broken (one record a damaged save or a bad
// rotation could leave) pushes nobody and is not pushed anywhere absurd: the fluid around it
// stays finite and inside the limits, near a wall, in a corner and in the bulk alike.
TEST_F(FluidKernelsTest, ABrokenParticleLeavesTheFluidAroundItFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        pf::Vec2 pos, vel;
        const char* name;
    } cases[] = {{{nan, 0.f}, {0.f, 0.f}, "x not a number"},
                 {{0.f, nan}, {0.f, 0.f}, "y not a number"},
                 {{inf, -inf}, {0.f, 0.f}, "infinitely far"},
                 {{0.f, 0.f}, {nan, inf}, "velocity broken"}};
    fluidscene::Config cfg;
    cfg.ptclCnt = 4096;
    fluidscene::Scene s(cfg);
    for (int f = 0; f < 10; ++f) s.Frame(1.f / 60.f);
    const std::vector<PtclDataStruct> settled = s.Particles();
    for (const auto& c : cases)
        for (size_t at : {size_t(0), settled.size() / 2, settled.size() - 1}) {
            std::vector<PtclDataStruct> p = settled;
            p[at].pos = c.pos;
            p[at].velocity = c.vel;
            s.SetParticles(p);
            s.Frame(1.f / 60.f);
            const fluidscene::Stats st = s.ComputeStats();
            EXPECT_EQ(st.nan, 0) << c.name << " at " << at;
            EXPECT_TRUE(st.insideMax) << c.name << " at " << at;
        }
}

// The AVX2 force loop is written by hand (its own loads, transpose and slot arithmetic); the
// baseline form is plain lane-by-lane code. They differ only in how 1/r is rounded, so every
// particle's force agrees closely, in small groups and in crowded ones whose bands run to
// thousands of slots.
TEST_F(FluidKernelsTest, ForceAgreesInBothVectorForms) {
    for (int n : {4096, 8192, 32768}) {
        fluidscene::Config cfg;
        cfg.ptclCnt = n;
        fluidscene::Scene s(cfg);
        s.SetFrameConstants(0.005f, {}, {});
        s.GridSort();
        s.Density();
        auto forces = [&](bool baseline) {
            shaders::UseBaselineSimd(baseline);
            s.Force();
            std::vector<pf::Vec2> f = s.forceBuffer().GetData<pf::Vec2>();  // run while the form holds
            shaders::UseBaselineSimd(false);
            return f;
        };
        const std::vector<pf::Vec2> v3 = forces(false), base = forces(true);
        ASSERT_EQ(v3.size(), base.size());
        float scale = 0.f;
        for (const pf::Vec2& f : base) scale = std::max(scale, glm::length(f));
        ASSERT_GT(scale, 0.f) << n;
        int apart = 0;
        for (size_t i = 0; i < base.size(); ++i)
            apart += glm::length(v3[i] - base[i]) > 1e-4f * scale ? 1 : 0;
        EXPECT_EQ(apart, 0) << n << " particles";
    }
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

// The CPU backend may run a force pass and the integration right after it as one pass, each
// group moving its particles as soon as it has pushed them. That must not show: the particles
// come out with the bits of the two dispatches one by one, with the integration writing its own
// buffer (the app's way) and writing in place into the particles the force pass reads, where
// moving one group early would change what the next group's force pass sees.
TEST_F(FluidKernelsTest, AForcePassAndItsIntegrationRunTogetherGiveTheBitsOfTheTwoOneByOne) {
    fluidscene::Config cfg;
    cfg.ptclCnt = 4096;
    fluidscene::Scene s(cfg);
    for (int f = 0; f < 20; ++f) s.Frame(1.f / 60.f, {0.f, -30.f});  // moving: every force matters
    const std::vector<PtclDataStruct> start = s.Particles();
    pf::ComputeProgram& cs = s.fluidProgram();
    const int move = cs.FindKernel(shaders::INTEGRATE_KERNEL);
    auto step = [&](bool batched, bool inPlace) {
        pf::CpuBackend::SetBatching(batched);
        s.SetParticles(start);
        s.GridSort();
        s.Density();
        s.Force();
        if (inPlace) {  // the other bindings as the last integration left them
            cs.SetBuffer(move, "_BufPtcl", s.particles());
            cs.SetBuffer(move, "_BufPtclRW", s.particles());
            cs.Dispatch(move, uint32_t(s.count()) / 256, 1, 1);
        } else {
            s.Integrate(false);
        }
        return s.Particles();
    };
    for (const bool inPlace : {false, true}) {
        const std::vector<PtclDataStruct> oneByOne = step(false, inPlace);
        const std::vector<PtclDataStruct> together = step(true, inPlace);
        ASSERT_EQ(together.size(), oneByOne.size());
        EXPECT_EQ(std::memcmp(together.data(), oneByOne.data(), oneByOne.size() * sizeof(PtclDataStruct)), 0)
            << (inPlace ? "in place" : "into its own buffer");
        EXPECT_NE(std::memcmp(together.data(), start.data(), start.size() * sizeof(PtclDataStruct)), 0);
    }
    pf::CpuBackend::SetBatching(true);
}

// Integration runs eight particles a pass, skips the wall, cap, reset and limit terms where none
// of the eight needs them, tests touch records against the box of the eight and of the group, and
// pads a group's last few particles. None of that may show: a particle comes out with the same
// bits whichever particles share its eight or its group, and nothing past the count is written.
class IntegrateLanesTest : public FluidKernelsTest {
protected:
    static constexpr int kCap = 512;  // two groups
    std::vector<PtclDataStruct> ptcl;
    std::vector<float> density;
    std::vector<pf::Vec2> force;
    std::vector<PtclTchDataStruct> touches;
    uint8_t matcap[4 * 4 * 4];

    void SetUp() override {
        FluidKernelsTest::SetUp();
        shaders::RegisterCpuPrograms();
        for (int i = 0; i < 64; ++i) matcap[i] = uint8_t(i * 4);
        const float nan = std::numeric_limits<float>::quiet_NaN(),
                    inf = std::numeric_limits<float>::infinity();
        // A touch of radius 1 at the origin, and a stroke along y = 3 (equal records 0.03 apart).
        touches.push_back({{0.f, 0.f}, 0.2f, 1.f, 1.f});
        for (int k = 0; k < 5; ++k) touches.push_back({{1.f - 0.03f * float(k), 3.f}, 0.3f, 0.5f, 0.25f});
        touches.push_back({{0.f, -5.f}, 0.2f, 1.f, 1.f});  // reaches the run of 16 below from outside its box
        struct Kind {
            pf::Vec2 pos, vel;
        };
        const Kind kinds[] = {
            {{-3.f, -5.f}, {0.5f, -0.2f}},  // in the bulk
            {{6.8f, 1.f}, {1.f, 0.f}},      // in the wall's skin
            {{7.1f, -2.f}, {2.f, 1.f}},     // beyond the wall, moving out
            {{-7.5f, 12.5f}, {-5.f, 3.f}},  // beyond the hard limit
            {{3.f, -12.5f}, {0.f, -4.f}},   // beyond it below only
            {{2.f, -9.f}, {40.f, 10.f}},    // too fast
            {{nan, 1.f}, {0.f, 0.f}},       // broken position
            {{1.f, 1.f}, {inf, 0.f}},       // broken velocity
            {{0.999f, 0.f}, {0.f, 0.f}},    // just inside the touch
            {{1.001f, 0.f}, {0.f, 0.f}},    // just outside it
            {{0.9f, 3.1f}, {0.2f, 0.f}},    // under the stroke
            {{-1.f, 8.f}, {0.01f, 0.f}},    // slow
        };
        for (int i = 0; i < 67; ++i) {
            const Kind& k = kinds[size_t(i) % std::size(kinds)];
            PtclDataStruct r;
            r.ptclIdx = uint32_t(1000 + i);
            r.cellIdx = i;
            r.pos = k.pos + pf::Vec2(0.01f * float(i / 11), 0.f);
            r.velocity = k.vel;
            r.quaternion = {0.1f, 0.2f, 0.3f, 0.9f};
            r.matIdx = i % 9 - 1;  // one below and one above the materials too
            r.size = float(i);
            ptcl.push_back(r);
            density.push_back(i % 13 == 5 ? nan : 3.f + 0.02f * float(i));
            force.push_back(i % 17 == 3 ? pf::Vec2(inf, 0.f) : pf::Vec2(0.3f * float(i % 5), -0.7f));
        }
        for (int i = 0; i < 16; ++i) {  // any eight of them lie 0.6 or more right of that touch
            PtclDataStruct r;
            r.ptclIdx = uint32_t(2000 + i);
            r.pos = {0.6f + 0.02f * float(i), -5.f - 0.01f * float(i)};
            ptcl.push_back(r);
            density.push_back(4.f);
            force.push_back(pf::Vec2(0.f));
        }
    }

    struct Out {
        std::vector<PtclDataStruct> ptcl;
        std::vector<float> sound;
    };

    // The particles behind `shift` quiet ones, integrated; what every slot of the buffers holds.
    Out Run(int shift, bool colour) {
        const int n = shift + int(ptcl.size());
        std::vector<PtclDataStruct> in(kCap);
        std::vector<float> dens(kCap, 4.f);
        std::vector<pf::Vec2> f(kCap, pf::Vec2(0.f));
        for (int i = 0; i < kCap; ++i) in[size_t(i)].pos = {-4.f + 0.001f * float(i), -8.f};
        for (size_t j = 0; j < ptcl.size(); ++j) {
            in[size_t(shift) + j] = ptcl[j];
            dens[size_t(shift) + j] = density[j];
            f[size_t(shift) + j] = force[j];
        }
        pf::GpuBuffer src(kCap, 72), dst(kCap, 72), bufDens(kCap, 4), bufForce(kCap, 8), tch(8, 20),
            snd(kCap, 4);
        src.SetData(in);
        bufDens.SetData(dens);
        bufForce.SetData(f);
        tch.SetData(touches);
        PtclDataStruct mark;
        mark.ptclIdx = 0xdeadbeef;
        dst.SetData(std::vector<PtclDataStruct>(kCap, mark));
        snd.SetData(std::vector<float>(kCap, -1.f));
        pf::ComputeProgram cs(shaders::FLUID_PROGRAM);
        const int k =
            cs.FindKernel(colour ? shaders::INTEGRATE_WITH_COLOR_KERNEL : shaders::INTEGRATE_KERNEL);
        cs.SetInt("_PtclCnt", n);
        cs.SetInt("_TchCnt", int(touches.size()));
        cs.SetFloat("_TimeDelta", 0.005f);
        cs.SetFloat("_PtclEffectR", 0.6f);
        cs.SetFloat("_RestDensity", 4.f);
        cs.SetFloat("_WallStiffness", 3000.f);
        cs.SetFloat("_RotSpeed", 0.5f);
        cs.SetVector("_SimSpaceSzHalf", {7.f, 12.f, 0.f, 0.f});
        cs.SetVector("_SimAreaMaxHalf", {7.6f, 12.6f, 0.f, 0.f});
        cs.SetVector("_Gravity", {0.5f, -3.f, 0.f, 0.f});
        const std::vector<pf::Vec4> shift4(7, pf::Vec4(0.1f, -0.1f, 0.8f, 0.f)), tint(7, pf::Vec4(2.f)),
            add(7, pf::Vec4(0.1f, 0.f, 0.f, 1.f)), dc(7, pf::Vec4(0.5f));
        cs.SetVectorArray("_MatcapTexShift", shift4);
        cs.SetVectorArray("_ReflectionTint", tint);
        cs.SetVectorArray("_ReflectionAdd", add);
        cs.SetVectorArray("_DensityColor", dc);
        pf::TextureView tex;
        tex.width = tex.height = 4;
        tex.pixels = matcap;
        if (colour) cs.SetTexture(k, "_MatcapTex", tex);
        cs.SetBuffer(k, "_BufPtcl", src);
        cs.SetBuffer(k, "_BufDensity", bufDens);
        cs.SetBuffer(k, "_BufForce", bufForce);
        cs.SetBuffer(k, "_BufPtclRW", dst);
        cs.SetBuffer(k, "_BufTch", tch);
        cs.SetBuffer(k, "_BufForCPU_RW", snd);
        EXPECT_TRUE(cs.Dispatch(k, uint32_t(kCap / 256), 1, 1));
        return {dst.GetData<PtclDataStruct>(), snd.GetData<float>()};
    }
};

TEST_F(IntegrateLanesTest, AParticleComesOutTheSameWhicheverParticlesShareItsLanes) {
    for (bool colour : {false, true}) {
        const Out ref = Run(0, colour);
        // 1 to 7 places on shift every lane and the cut of the last eight; 230 puts the particles
        // across the end of the first group.
        for (int shift : {1, 2, 3, 5, 7, 230}) {
            const Out o = Run(shift, colour);
            const size_t n = size_t(shift) + ptcl.size();
            for (size_t j = 0; j < ptcl.size(); ++j) {
                EXPECT_EQ(std::memcmp(&o.ptcl[size_t(shift) + j], &ref.ptcl[j], sizeof(PtclDataStruct)), 0)
                    << "particle " << j << " behind " << shift << (colour ? ", colour" : "");
                EXPECT_EQ(std::memcmp(&o.sound[size_t(shift) + j], &ref.sound[j], 4), 0)
                    << "sound of " << j << " behind " << shift;
            }
            for (size_t i = n; i < o.ptcl.size(); ++i) {
                ASSERT_EQ(o.ptcl[i].ptclIdx, 0xdeadbeefu) << "slot " << i << " past " << n << " written";
                ASSERT_EQ(o.sound[i], -1.f) << "sound slot " << i << " past " << n << " written";
            }
        }
        // Each particle a touch reaches is pushed, and only those (a broken one is put to rest).
        const std::vector<PtclTchDataStruct> kept = touches;
        touches.clear();
        const Out untouched = Run(0, colour);
        touches = kept;
        for (size_t j = 0; j < ptcl.size(); ++j) {
            const PtclDataStruct& r = ptcl[j];
            if (!std::isfinite(r.pos.x + r.pos.y + r.velocity.x + r.velocity.y + force[j].x)) continue;
            bool reached = false;
            for (const PtclTchDataStruct& t : touches) {
                const pf::Vec2 d = ptcl[j].pos - t.pos;
                reached |= glm::dot(d, d) < t.radSq && glm::dot(d, d) > 0.f;
            }
            EXPECT_EQ(ref.ptcl[j].velocity != untouched.ptcl[j].velocity, reached) << "particle " << j;
        }
        // Every kind of particle was itself: moved, carried over and, for the colour pass, recoloured.
        for (size_t j = 0; j < ptcl.size(); ++j) {
            EXPECT_EQ(ref.ptcl[j].ptclIdx, ptcl[j].ptclIdx);
            EXPECT_EQ(ref.ptcl[j].size, ptcl[j].size);
            EXPECT_TRUE(std::isfinite(ref.ptcl[j].pos.x) && std::isfinite(ref.ptcl[j].velocity.y)) << j;
            EXPECT_LE(std::abs(ref.ptcl[j].pos.x), 7.3f) << j;
            if (colour) {
                EXPECT_NE(ref.ptcl[j].finalCol, ptcl[j].finalCol) << j;
            }
        }
    }
}

}  // namespace

// The density pass sums a particle's neighbours in passes that several particles of one cell
// share, voids the lanes past a range instead of masking them, and turns the sums into density
// and pressure eight particles at a time. None of that may show: every particle gets the
// density of the particles within h of it (to rounding, against a sum over all particles) and
// its pressure, whatever its cell holds, and nothing past the count is written. The lower half
// of the box is crowded, so cells hold from one particle to many; at the top a narrow column
// of particles makes groups whose band rows follow each other closely (what lies past one
// row's range is a neighbour in the next); in between, particles are so sparse that their
// group spans too many grid rows for a band and takes the streaming path.
TEST_F(FluidKernelsTest, DensityIsTheSumOverTheParticlesWithinReachWhateverTheirCellHolds) {
    fluidscene::Config cfg;
    cfg.ptclCnt = 4096;
    fluidscene::Scene s(cfg);
    const pf::Vec2 half = s.metrics().simHalf;
    ASSERT_GT(half.y, 12.f);
    std::vector<PtclDataStruct> p = s.Particles();
    uint32_t seed = 12345;
    auto unit = [&] {  // 0 ... 1
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < cfg.ptclCnt; ++i) {
        pf::Vec2& at = p[size_t(i)].pos;
        if (i < 100)  // sparse, over 18 rows
            at = {(2.f * unit() - 1.f) * half.x, unit() * (half.y - 6.f)};
        else if (i < 400)  // the column: 5 rows of one or two cells
            at = {0.3f * unit(), half.y - 3.5f + 3.f * unit()};
        else
            at = {(2.f * unit() - 1.f) * half.x, -unit() * half.y * (i % 3 == 0 ? 0.2f : 1.f)};
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    p[500].pos = p[501].pos = p[502].pos;              // exact overlaps: neighbours of no one but counted
    p[503].pos = {p[504].pos.x + 0.6f, p[504].pos.y};  // exactly h apart: not a neighbour
    p[505].pos = {nan, 0.f};
    p[506].pos = {0.f, nan};
    for (int i = 600; i < 900; ++i)  // one cell so full that its pressure reaches the cap
        p[size_t(i)].pos = {-1.f + 0.001f * float(i % 7), -2.f};
    s.SetParticles(p);
    s.SetFrameConstants(0.005f, {}, {});
    const int count = cfg.ptclCnt - 3;  // the last group ends inside a block of eight
    s.fluidProgram().SetInt("_PtclCnt", count);
    s.GridSort();
    const std::vector<float> marks(size_t(cfg.ptclCnt), -7.f);
    s.densityBuffer().SetData(marks);
    s.pressureBuffer().SetData(marks);
    s.Density();
    const std::vector<PtclDataStruct> sorted = s.Particles();
    const std::vector<float> density = s.densityBuffer().GetData<float>();
    const std::vector<float> pressure = s.pressureBuffer().GetData<float>();

    const double h2 = double(0.6f * 0.6f), coef = double(SphStepper::DensityCoef(cfg.ptclMass));
    int checked = 0, capped = 0;
    for (int i = 0; i < count; ++i) {
        const pf::Vec2 a = sorted[size_t(i)].pos;
        double sum = 0.0;
        for (int j = 0; j < count; ++j) {
            const double dx = double(a.x) - double(sorted[size_t(j)].pos.x),
                         dy = double(a.y) - double(sorted[size_t(j)].pos.y);
            const double w = h2 - (dx * dx + dy * dy);
            if (w > 0.0) sum += w * w * w;
        }
        if (!(sum > 0.0)) sum = h2 * h2 * h2;  // a broken position counts itself
        const double rho = std::max(coef * sum, 1.0e-6), q = rho / double(cfg.restDensity);
        const double prs =
            std::min(double(SphModel::Stiffness(cfg.pressureStiffness)) * rho * (1.0 + q * q * q * q), 1.0e9);
        ASSERT_NEAR(density[size_t(i)], rho, 1.0e-5 * rho) << "particle " << i;
        ASSERT_NEAR(pressure[size_t(i)], prs, 1.0e-4 * prs) << "particle " << i;
        ASSERT_EQ(sorted[size_t(i)].preDensity, density[size_t(i)]) << "particle " << i;
        checked += sum > h2 * h2 * h2 * 1.5 ? 1 : 0;
        capped += prs >= 1.0e9 ? 1 : 0;
    }
    EXPECT_GT(checked, count / 2);  // most particles had neighbours to find
    EXPECT_GT(capped, 0);
    for (int i = count; i < cfg.ptclCnt; ++i) {
        EXPECT_EQ(density[size_t(i)], -7.f) << "past the count: " << i;
        EXPECT_EQ(pressure[size_t(i)], -7.f) << "past the count: " << i;
    }
}
