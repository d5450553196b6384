// The GLSL kernels against the C++ ones: the same input through the same dispatch sequence on
// the GL backend and on the CPU backend. The grid and the sort work on integers and must agree
// bit for bit; the rotation is float arithmetic that may round differently (fused multiply-adds)
// and is held to a few units in the last place.
#include "bench/fluid_scene.h"
#include "shaders/cpu/grid_layout.h"
#include "support/gl_compute.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace {

using shaders::GridEntry;

class GlKernelsTest : public gltest::GlComputeTest {
protected:
    void SetUp() override {
        gltest::GlComputeTest::SetUp();
        shaders::RegisterCpuPrograms();
    }

    // Runs `work` on the CPU backend, then on the GL backend, and returns both results.
    template <class R>
    static std::pair<R, R> OnBoth(const std::function<R()>& work) {
        UseCpu();
        R cpu = work();
        UseGl();
        R gl = work();
        EXPECT_EQ(gltest::GlComputeTest::gl()->failedKernels(), 0)
            << gltest::GlComputeTest::gl()->lastError();
        return {std::move(cpu), std::move(gl)};
    }

    static std::vector<GridEntry> Entries(uint32_t n, uint32_t maxCell, uint32_t seed) {
        std::mt19937 rng(seed);
        std::vector<GridEntry> e(n);
        for (uint32_t i = 0; i < n; ++i) e[i] = {uint32_t(rng() % (uint64_t(maxCell) + 1)), i};
        std::shuffle(e.begin(), e.end(), rng);
        return e;
    }

    // A phone's scene whose particles include the values a damaged record can hold.
    static fluidscene::Config SmallScene() {
        fluidscene::Config c;
        c.ptclCnt = 4096;
        c.screenPx = {720, 1280};
        return c;
    }
    static void Damage(fluidscene::Scene& s) {
        std::vector<PtclDataStruct> p = s.Particles();
        const float nan = std::numeric_limits<float>::quiet_NaN(),
                    inf = std::numeric_limits<float>::infinity();
        p[3].pos = {nan, 0.f};
        p[17].pos = {inf, -inf};
        p[40].pos = {1e30f, -1e30f};
        p[41].pos = p[42].pos;  // two records on one spot
        s.SetParticles(p);
    }
};

template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

TEST_F(GlKernelsTest, SortIsTheSameAsOnTheCpu) {
    struct Case {
        uint32_t n, maxCell;
    };
    // One block; all keys equal; a phone's grid; keys too wide for the CPU's packed path.
    for (const Case c : {Case{256, 1949}, Case{4096, 0}, Case{8192, 1949}, Case{4096, 1u << 30}}) {
        const std::vector<GridEntry> in = Entries(c.n, c.maxCell, c.n ^ c.maxCell);
        auto [cpu, gl] = OnBoth<std::vector<GridEntry>>([&] {
            pf::ComputeProgram cs(shaders::SORT_PROGRAM);
            pf::GpuBuffer data(int(in.size()), 8), temp(int(in.size()), 8);
            data.SetData(in);
            fluidscene::Scene::RunBitonicSort(cs, data, temp, c.n);
            EXPECT_EQ(cs.errorCount(), 0);
            return data.GetData<GridEntry>();
        });
        std::vector<GridEntry> want = in;
        std::sort(want.begin(), want.end(), [](const GridEntry& a, const GridEntry& b) {
            return a.cell != b.cell ? a.cell < b.cell : a.ptcl < b.ptcl;
        });
        EXPECT_TRUE(SameBytes(gl, cpu)) << "n " << c.n << " max cell " << c.maxCell;
        EXPECT_TRUE(SameBytes(gl, want)) << "n " << c.n << " max cell " << c.maxCell;
    }
}

// One whole grid build: keys, sort, cell ranges, neighbourhood ranges and the records in cell
// order, with damaged positions among them (NaN lands in cell 0, far values in border cells).
TEST_F(GlKernelsTest, GridBuildIsTheSameAsOnTheCpu) {
    struct Grid {
        std::vector<uint32_t> grid, range, around;
        std::vector<PtclDataStruct> ptcls;
    };
    auto [cpu, gl] = OnBoth<Grid>([] {
        fluidscene::Scene s(SmallScene());
        Damage(s);
        s.GridSort();
        EXPECT_EQ(s.gridProgram().errorCount(), 0);
        return Grid{s.gridBuffer().GetData<uint32_t>(), s.rangeBuffer().GetData<uint32_t>(),
                    s.aroundBuffer().GetData<uint32_t>(), s.Particles()};
    });
    EXPECT_TRUE(SameBytes(gl.grid, cpu.grid));
    EXPECT_TRUE(SameBytes(gl.range, cpu.range));
    EXPECT_TRUE(SameBytes(gl.around, cpu.around));
    EXPECT_TRUE(SameBytes(gl.ptcls, cpu.ptcls));
    size_t inCells = 0;
    for (size_t c = 0; c + 1 < gl.range.size(); c += 2) inCells += gl.range[c + 1] - gl.range[c];
    EXPECT_EQ(inCells, gl.ptcls.size()) << "every particle, damaged or not, is in exactly one cell";
}

// Turns by quarter, half and odd angles, with fit scales that are used, absurd or never set.
TEST_F(GlKernelsTest, RotationMatchesTheCpu) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float cosA, sinA;
        pf::Vec4 scale;
    };
    const Case cases[] = {{0.f, 1.f, pf::Vec4(1.f, 1.f, 0.f, 0.f)},
                          {-1.f, 0.f, pf::Vec4(1.1f, 0.9f, 0.f, 0.f)},
                          {0.f, -1.f, pf::Vec4(0.f)},
                          {0.8f, 0.6f, pf::Vec4(nan, 5.f, 0.f, 0.f)},
                          {nan, 3.f, pf::Vec4(0.5f, 2.f, 0.f, 0.f)}};
    for (const Case& c : cases) {
        auto [cpu, gl] = OnBoth<std::vector<PtclDataStruct>>([&c] {
            fluidscene::Scene s(SmallScene());
            pf::ComputeProgram cs(shaders::ROTATION_PROGRAM);
            pf::GpuBuffer out(s.count(), int(sizeof(PtclDataStruct)));
            cs.SetFloat("_Cos", c.cosA);
            cs.SetFloat("_Sin", c.sinA);
            if (c.scale != pf::Vec4(0.f)) cs.SetVector("_Scale", c.scale);
            cs.SetBuffer(0, "_BufPtcl", s.particles());
            cs.SetBuffer(0, "_BufPtclRW", out);
            EXPECT_TRUE(cs.Dispatch(0, s.count() / 256, 1, 1));
            return out.GetData<PtclDataStruct>();
        });
        ASSERT_EQ(gl.size(), cpu.size());
        for (size_t i = 0; i < gl.size(); ++i) {
            const PtclDataStruct &a = gl[i], &b = cpu[i];
            ASSERT_NEAR(a.pos.x, b.pos.x, 1e-5f) << c.cosA << "," << c.sinA << " at " << i;
            ASSERT_NEAR(a.pos.y, b.pos.y, 1e-5f) << c.cosA << "," << c.sinA << " at " << i;
            ASSERT_NEAR(a.velocity.x, b.velocity.x, 1e-5f);
            ASSERT_EQ(a.ptclIdx, b.ptclIdx);
            constexpr size_t kAfterVelocity = offsetof(PtclDataStruct, preDensity);
            ASSERT_EQ(
                std::memcmp(reinterpret_cast<const char*>(&a) + kAfterVelocity,
                            reinterpret_cast<const char*>(&b) + kAfterVelocity, sizeof a - kAfterVelocity),
                0)
                << "everything after the velocity is copied";
        }
    }
}

// Particles by identity: after a step the two backends may order particles of one cell
// differently once a rounding difference moves one across a cell border.
std::vector<PtclDataStruct> ByIdentity(std::vector<PtclDataStruct> p) {
    std::sort(p.begin(), p.end(),
              [](const PtclDataStruct& a, const PtclDataStruct& b) { return a.ptclIdx < b.ptclIdx; });
    return p;
}

// One frame (four sub-steps, the last with colour) with a touch and a tilt. The backends sum
// neighbours in a different order, so values agree to rounding: a few 1e-6 relative per sum,
// grown by four sub-steps of a stiff fluid. 1e-3 units of position is far below the 0.05 that
// the smallest bead measures; colours are held to 1e-3 of full scale.
TEST_F(GlKernelsTest, OneFrameMatchesTheCpuToRounding) {
    const PtclTchDataStruct touch[] = {fluidscene::TouchRecord({1.f, 2.f}, 2.f, 3.f)};
    auto [cpu, gl] = OnBoth<std::vector<PtclDataStruct>>([&] {
        fluidscene::Scene s(SmallScene());
        s.Frame(1.f / 60.f, {0.f, -9.8f}, touch);
        EXPECT_EQ(s.fluidProgram().errorCount(), 0);
        return ByIdentity(s.Particles());
    });
    ASSERT_EQ(gl.size(), cpu.size());
    float worstPos = 0.f, worstCol = 0.f;
    for (size_t i = 0; i < gl.size(); ++i) {
        worstPos =
            std::max({worstPos, std::abs(gl[i].pos.x - cpu[i].pos.x), std::abs(gl[i].pos.y - cpu[i].pos.y)});
        for (int c = 0; c < 4; ++c)
            worstCol = std::max(worstCol, std::abs(gl[i].finalCol[c] - cpu[i].finalCol[c]));
        ASSERT_NEAR(gl[i].preDensity, cpu[i].preDensity, 1e-3f * cpu[i].preDensity) << i;
    }
    EXPECT_LT(worstPos, 1e-3f);
    EXPECT_LT(worstCol, 1e-3f);
    EXPECT_GT(cpu[0].finalCol.w, 0.f) << "the colour pass ran";
}

// Four simulated seconds with fingers, tilts and a long stall: the motion differs in detail
// (rounding grows in a fluid), but the picture it makes may not. llvmpipe runs this slowly, so
// the GLES pass (the same kernels, compiled as GLSL ES) runs one second of it.
TEST_F(GlKernelsTest, FourSecondsLookTheSameAsOnTheCpuAndStayBounded) {
    const int frames = gltest::WantsEs() ? 60 : 240;
    auto [cpu, gl] = OnBoth<fluidscene::Stats>([frames] {
        fluidscene::Scene s(SmallScene());
        for (int f = 0; f < frames; ++f) {
            const float t = float(f) / 60.f;
            const PtclTchDataStruct touch[] = {fluidscene::TouchRecord(
                {4.f * std::sin(t * 3.f), 6.f * std::cos(t * 2.f)}, 1.5f, f % 60 == 0 ? 20.f : 0.5f)};
            const pf::Vec2 flow = f < 120 ? pf::Vec2(0.f, -9.8f) : pf::Vec2(9.8f * std::sin(t), -9.8f);
            s.Frame(f == 100 ? 0.5f : 1.f / 60.f, flow, touch, f % 3 == 0);
        }
        return s.ComputeStats();
    });
    EXPECT_EQ(gl.nan, 0);
    EXPECT_TRUE(gl.insideMax);
    EXPECT_NEAR(gl.coverage, cpu.coverage, 0.02f * cpu.coverage);
    EXPECT_NEAR(gl.meanSpeed, cpu.meanSpeed, 0.02f * cpu.meanSpeed);
}

// The CPU kernels' abuse, shortened (llvmpipe is slow): damaged records, 200 bursts a frame in
// corners and on walls (some of them damaged too), a flow of 1e5 both ways, frame times of 0,
// 1e-6 and 10 s, and the screen flipping with and without a turn. Nothing leaves the grid's box
// and nothing becomes non-finite.
TEST_F(GlKernelsTest, StaysBoundedAndFiniteUnderAbuse) {
    UseGl();
    fluidscene::Scene s(SmallScene());
    Damage(s);
    std::vector<PtclDataStruct> p = s.Particles();
    p[5].velocity = {std::numeric_limits<float>::infinity(), 1e30f};
    p[6].matIdx = 99;
    p[7].quaternion = pf::Vec4(std::numeric_limits<float>::quiet_NaN());
    s.SetParticles(p);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> uni(-1.f, 1.f);
    const float frameTimes[] = {1.f / 60.f, 0.f, 1e-6f, 10.f, 1.f / 60.f, 0.025f};
    std::vector<PtclTchDataStruct> touches(200);
    for (int f = 0; f < 24; ++f) {
        if (f % 6 == 3) {
            const bool portrait = (f / 6) % 2 == 0;
            s.Resize(portrait ? pf::Vec2Int{720, 1280} : pf::Vec2Int{1280, 720}, (f / 12) % 2 ? 90 : 0);
        }
        const pf::Vec2 h = s.metrics().simHalf;
        for (auto& t : touches) {
            const pf::Vec2 corner(uni(rng) > 0.f ? h.x : -h.x, uni(rng) > 0.f ? h.y : -h.y);
            const pf::Vec2 wall(uni(rng) * h.x, uni(rng) > 0.f ? h.y : -h.y);
            t = fluidscene::TouchRecord(uni(rng) > 0.f ? corner : wall, 2.3f, 20.f);
        }
        touches[0].pos.x = std::numeric_limits<float>::quiet_NaN();
        touches[1].rad = std::numeric_limits<float>::infinity();
        touches[2].power = -1e30f;
        s.Frame(
            frameTimes[f % 6], pf::Vec2(uni(rng), uni(rng)) * 1e5f,
            f % 3 == 0 ? std::span<const PtclTchDataStruct>(touches) : std::span<const PtclTchDataStruct>(),
            f % 2 == 0);
        if (f % 4 == 0 || f == 23) {
            const fluidscene::Stats st = s.ComputeStats();
            ASSERT_EQ(st.nan, 0) << "frame " << f;
            ASSERT_TRUE(st.insideMax) << "frame " << f;
        }
    }
    EXPECT_EQ(gl()->failedKernels(), 0);
    EXPECT_EQ(device().DrainErrors(), 0);
}

}  // namespace
