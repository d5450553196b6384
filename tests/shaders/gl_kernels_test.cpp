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

TEST_F(GlKernelsTest, RotationMatchesTheCpu) {
    for (int deg : {90, 180, -90}) {
        auto [cpu, gl] = OnBoth<std::vector<PtclDataStruct>>([deg] {
            fluidscene::Scene s(SmallScene());
            s.Resize({1280, 720}, deg);
            return s.Particles();
        });
        ASSERT_EQ(gl.size(), cpu.size());
        for (size_t i = 0; i < gl.size(); ++i) {
            const PtclDataStruct &a = gl[i], &b = cpu[i];
            ASSERT_NEAR(a.pos.x, b.pos.x, 1e-5f) << deg << " at " << i;
            ASSERT_NEAR(a.pos.y, b.pos.y, 1e-5f) << deg << " at " << i;
            ASSERT_EQ(a.ptclIdx, b.ptclIdx);
            ASSERT_EQ(a.matIdx, b.matIdx);
            constexpr size_t kAfterVelocity = offsetof(PtclDataStruct, preDensity);
            ASSERT_EQ(
                std::memcmp(reinterpret_cast<const char*>(&a) + kAfterVelocity,
                            reinterpret_cast<const char*>(&b) + kAfterVelocity, sizeof a - kAfterVelocity),
                0)
                << "everything after the velocity is copied";
        }
    }
}

}  // namespace
