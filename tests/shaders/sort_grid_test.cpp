// The grid program and the block bitonic sort, checked against plain references: std::sort for
// the sort, a brute-force neighbour count for the grid ranges.
#include "bench/fluid_scene.h"
#include "platform/compute/cpu/cpu_backend.h"
#include "shaders/cpu/grid_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

using shaders::GridEntry;

class SortTest : public ::testing::TestWithParam<uint32_t> {
protected:
    void SetUp() override {
        pf::ComputeDevice::Init({pf::ComputeBackendKind::Cpu, 2});
        shaders::RegisterCpuPrograms();
    }
    void TearDown() override { pf::ComputeDevice::Shutdown(); }

    // Sorts entries through the kernels with the fixed dispatch sequence.
    static std::vector<GridEntry> GpuSort(const std::vector<GridEntry>& in) {
        pf::ComputeProgram cs(shaders::SORT_PROGRAM);
        pf::GpuBuffer data(int(in.size()), 8), temp(int(in.size()), 8);
        data.SetData(in);
        fluidscene::Scene::RunBitonicSort(cs, data, temp, uint32_t(in.size()));
        EXPECT_EQ(cs.errorCount(), 0);
        return data.GetData<GridEntry>();
    }

    static std::vector<GridEntry> Entries(uint32_t n, uint32_t maxCell, uint32_t seed) {
        std::mt19937 rng(seed);
        std::vector<GridEntry> e(n);
        for (uint32_t i = 0; i < n; ++i) e[i] = {uint32_t(rng() % (maxCell + 1)), i};
        std::shuffle(e.begin(), e.end(), rng);
        return e;
    }

    static bool Less(const GridEntry& a, const GridEntry& b) {
        return a.cell != b.cell ? a.cell < b.cell : a.ptcl < b.ptcl;
    }
};

// Sorting is by cell with the particle position as the tie-break, so the result is unique and
// the same however the work was split.
TEST_P(SortTest, SortsByCellAndKeepsEveryEntry) {
    const uint32_t n = GetParam();
    ASSERT_TRUE(shaders::IsSortableCount(n));
    for (uint32_t maxCell : {0u, 3u, 1949u}) {  // all equal, few cells, a phone's grid
        std::vector<GridEntry> in = Entries(n, maxCell, n + maxCell);
        std::vector<GridEntry> want = in;
        std::sort(want.begin(), want.end(), Less);
        const std::vector<GridEntry> got = GpuSort(in);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < n; ++i) {
            ASSERT_EQ(got[i].cell, want[i].cell) << "n " << n << " at " << i;
            ASSERT_EQ(got[i].ptcl, want[i].ptcl) << "n " << n << " at " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, SortTest, ::testing::Values(256u, 4096u, 8192u, 32768u));

// Keys too large for the packed 32-bit path go through the wide path with the same order.
TEST_F(SortTest, WideKeysSortTheSame) {
    std::vector<GridEntry> in = Entries(4096, 1u << 30, 7);
    std::vector<GridEntry> want = in;
    std::sort(want.begin(), want.end(), Less);
    const std::vector<GridEntry> got = GpuSort(in);
    for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(got[i].cell, want[i].cell) << i;
}

// The fixed sequence only sorts power-of-two counts of whole 16 x 16 tiles of blocks. Others are
// not sortable; dispatched anyway, the kernels stay inside the buffers and lose nothing.
TEST_F(SortTest, OtherCountsAreRefusedAndStayInBounds) {
    for (uint32_t n : {0u, 2u, 128u, 300u, 512u, 2048u, 5000u, 8191u})
        EXPECT_FALSE(shaders::IsSortableCount(n)) << n;
    const uint32_t n = 5000;
    std::vector<GridEntry> in = Entries(n, 100, 3);
    pf::ComputeProgram cs(shaders::SORT_PROGRAM);
    pf::GpuBuffer data(int(n), 8), temp(int(n), 8);
    data.SetData(in);
    const int ks = cs.FindKernel("BitonicSort");
    cs.SetBuffer(ks, "Data", data);
    for (uint32_t level = 2; level <= 256; level <<= 1) {  // the in-block levels over every block
        cs.SetInt("_Level", int(level));
        cs.SetInt("_LevelMask", int(level));
        ASSERT_TRUE(cs.Dispatch(ks, int(n / 256 + 1), 1, 1));  // the last block is partial
    }
    std::vector<GridEntry> got = data.GetData<GridEntry>();
    std::sort(in.begin(), in.end(), Less);
    std::sort(got.begin(), got.end(), Less);
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(got[i].ptcl, in[i].ptcl);  // a permutation
}

// The CPU backend runs the sort's dispatches as one batch, with plain sorts for the first levels.
// Both buffers must end with the bits the dispatches leave when run one by one, whatever the
// entries: straight from a grid build (positions ascending, cells nearly in order), shuffled,
// with cells beyond what a counting sort takes, with keys too wide for the packed path.
TEST_F(SortTest, BatchedSortLeavesTheBitsOfTheDispatchesOneByOne) {
    auto gridBuild = [](uint32_t n, uint32_t cells, uint32_t seed) {
        std::mt19937 rng(seed);
        std::vector<GridEntry> e(n);
        for (uint32_t i = 0; i < n; ++i) e[i] = {uint32_t(uint64_t(i) * cells / n), i};
        for (uint32_t i = 0; i < n; i += 1 + rng() % 20) e[i].cell = rng() % cells;  // movers
        return e;
    };
    auto ascendingWide = [](uint32_t n, uint32_t seed) {
        std::mt19937 rng(seed);
        std::vector<GridEntry> e(n);
        for (uint32_t i = 0; i < n; ++i) e[i] = {uint32_t(rng() % (1u << 30)), i};
        return e;
    };
    auto repeatedPosition = [&](uint32_t n) {
        std::vector<GridEntry> e = gridBuild(n, 500, 7);
        e[n / 3].ptcl = e[n / 3 - 1].ptcl;  // not a grid build's payload: two equal keys are possible
        e[n / 3].cell = e[n / 3 - 1].cell;
        return e;
    };
    const struct {
        const char* what;
        std::vector<GridEntry> in;
    } cases[] = {
        {"grid build, 4096", gridBuild(4096, 300, 1)},
        {"grid build, many movers", gridBuild(16384, 2000, 8)},
        {"a repeated position", repeatedPosition(8192)},
        {"grid build, 32768", gridBuild(32768, 1984, 2)},
        {"one cell", gridBuild(8192, 1, 3)},
        {"shuffled", Entries(8192, 1949, 4)},
        {"wide cells in position order", ascendingWide(4096, 5)},
        {"wide and shuffled", Entries(4096, 1u << 30, 6)},
    };
    for (const auto& c : cases) {
        std::vector<GridEntry> got[2][2];  // [batched][data, temp]
        for (int batched = 0; batched < 2; ++batched) {
            pf::CpuBackend::SetBatching(batched == 1);
            pf::ComputeProgram cs(shaders::SORT_PROGRAM);
            pf::GpuBuffer data(int(c.in.size()), 8), temp(int(c.in.size()), 8);
            data.SetData(c.in);
            fluidscene::Scene::RunBitonicSort(cs, data, temp, uint32_t(c.in.size()));
            got[batched][0] = data.GetData<GridEntry>();
            got[batched][1] = temp.GetData<GridEntry>();
        }
        pf::CpuBackend::SetBatching(true);
        for (int b = 0; b < 2; ++b) {
            ASSERT_EQ(got[0][b].size(), c.in.size());
            ASSERT_EQ(got[1][b].size(), c.in.size());
            EXPECT_EQ(std::memcmp(got[0][b].data(), got[1][b].data(), c.in.size() * sizeof(GridEntry)), 0)
                << c.what << (b ? ", scratch" : ", data");
        }
        EXPECT_TRUE(std::is_sorted(got[1][0].begin(), got[1][0].end(), Less)) << c.what;
    }
}

// Sorts issued back to back, with nothing between them that reads a buffer, overfill the
// backend's queue: it must run what it holds and keep the rest waiting, and every buffer must
// still end as the dispatches one by one leave it.
TEST_F(SortTest, SortsBackToBackFillTheQueueAndComeOutTheSame) {
    const std::vector<GridEntry> inputs[] = {Entries(32768, 1949, 11), Entries(8192, 3, 12),
                                             Entries(32768, 1u << 30, 13), Entries(4096, 0, 14)};
    std::vector<GridEntry> got[2][std::size(inputs)][2];  // [batched][which][data, temp]
    for (int batched = 0; batched < 2; ++batched) {
        pf::CpuBackend::SetBatching(batched == 1);
        pf::ComputeProgram cs(shaders::SORT_PROGRAM);
        std::vector<std::unique_ptr<pf::GpuBuffer>> bufs;
        for (const auto& in : inputs) {
            bufs.push_back(std::make_unique<pf::GpuBuffer>(int(in.size()), 8));
            bufs.back()->SetData(in);
            bufs.push_back(std::make_unique<pf::GpuBuffer>(int(in.size()), 8));
        }
        for (size_t k = 0; k < std::size(inputs); ++k)
            fluidscene::Scene::RunBitonicSort(cs, *bufs[2 * k], *bufs[2 * k + 1], uint32_t(inputs[k].size()));
        for (size_t k = 0; k < std::size(inputs); ++k)
            for (int b = 0; b < 2; ++b) got[batched][k][b] = bufs[2 * k + b]->GetData<GridEntry>();
    }
    pf::CpuBackend::SetBatching(true);
    for (size_t k = 0; k < std::size(inputs); ++k) {
        EXPECT_TRUE(std::is_sorted(got[1][k][0].begin(), got[1][k][0].end(), Less)) << k;
        for (int b = 0; b < 2; ++b) {
            ASSERT_EQ(got[1][k][b].size(), inputs[k].size());
            EXPECT_EQ(
                std::memcmp(got[0][k][b].data(), got[1][k][b].data(), inputs[k].size() * sizeof(GridEntry)),
                0)
                << "sort " << k << (b ? ", scratch" : ", data");
        }
    }
}

class GridTest : public ::testing::TestWithParam<pf::Vec2Int> {
protected:
    void SetUp() override { pf::ComputeDevice::Init({pf::ComputeBackendKind::Cpu, 2}); }
    void TearDown() override { pf::ComputeDevice::Shutdown(); }
};

// After the grid build the particles are in cell order, every cell's range holds exactly its
// particles, and the three row ranges of a particle's cell find every neighbour within h.
TEST_P(GridTest, RangesMatchABruteForceNeighbourCount) {
    fluidscene::Config cfg;
    cfg.ptclCnt = 4096;
    cfg.screenPx = GetParam();
    fluidscene::Scene s(cfg);
    for (int f = 0; f < 20; ++f) s.Frame(1.f / 60.f);  // spread out, and some at the walls
    s.GridSort();
    const auto p = s.Particles();
    const auto ranges = s.rangeBuffer().GetData<shaders::CellRange>();
    const auto around = s.aroundBuffer().GetData<shaders::AroundRange>();
    const pf::Vec2Int dim = s.gridDim();
    for (size_t i = 0; i < p.size(); ++i) {
        const uint32_t cell = shaders::CellOf(p[i].pos, s.gridStartPos(), s.cellRevW(), dim.x, dim.y);
        ASSERT_EQ(uint32_t(p[i].cellIdx), cell) << i;
        if (i > 0) {
            ASSERT_LE(p[i - 1].cellIdx, p[i].cellIdx) << i;
        }
        ASSERT_LE(ranges[cell].first, i);
        ASSERT_GT(ranges[cell].end, i);
    }
    for (size_t i = 0; i < p.size(); i += 7) {
        int brute = 0, found = 0;
        for (const auto& q : p) brute += glm::dot(q.pos - p[i].pos, q.pos - p[i].pos) < 0.36f ? 1 : 0;
        for (const auto& row : around[size_t(p[i].cellIdx)].rows)
            for (uint32_t j = row.first; j < row.end; ++j)
                found += glm::dot(p[j].pos - p[i].pos, p[j].pos - p[i].pos) < 0.36f ? 1 : 0;
        ASSERT_EQ(found, brute) << "particle " << i;
    }
}

// The CPU backend runs the end of a grid build (clear, cell ranges, neighbourhood ranges,
// rearrange) as two passes. Every buffer must end with the bits the four dispatches leave one by
// one, over stale contents, for sorted entries with empty cells and cells past the range buffer,
// and for entries out of cell order (which must fall back to the dispatches; on one thread,
// since several entries then write the same range).
TEST(GridBatchTest, TheEndOfAGridBuildLeavesTheBitsOfTheDispatchesOneByOne) {
    pf::ComputeDevice::Init({pf::ComputeBackendKind::Cpu, 3});
    shaders::RegisterCpuPrograms();
    constexpr int n = 4096, dimX = 20, dimY = 30, cells = 640;
    auto sortedFromCell = [](uint32_t firstCell, uint32_t every, uint32_t lastCell) {
        std::vector<GridEntry> e(n);
        for (uint32_t i = 0; i < uint32_t(n); ++i)
            e[i] = {std::min(lastCell, firstCell + i / every * (i % 3 == 0 ? 2u : 1u)), i};
        std::sort(e.begin(), e.end(), [](auto& a, auto& b) { return a.cell < b.cell; });
        for (uint32_t i = 0; i < uint32_t(n); ++i) e[i].ptcl = (i * 7) % n;
        return e;
    };
    auto shuffled = [&] {
        std::vector<GridEntry> e = sortedFromCell(3, 9, 590);
        std::mt19937 rng(5);
        std::shuffle(e.begin(), e.end(), rng);
        return e;
    };
    const struct {
        const char* what;
        std::vector<GridEntry> grid;
        int threads;
    } cases[] = {
        {"sorted, gaps at both ends", sortedFromCell(17, 8, 580), 3},
        {"sorted, every cell filled", sortedFromCell(0, 6, cells - 1), 3},
        {"sorted, the last cells past the ranges", sortedFromCell(40, 6, 5000), 3},
        {"one cell", sortedFromCell(123, n, 123), 3},
        {"out of cell order", shuffled(), 1},
    };
    std::vector<PtclDataStruct> ptcl(n);
    for (int i = 0; i < n; ++i) ptcl[i].ptclIdx = uint32_t(i) * 3u, ptcl[i].pos = {float(i), -float(i)};
    const std::vector<uint32_t> stale(size_t(cells) * 6, 0xdeadbeefu);
    for (const auto& c : cases) {
        pf::ComputeDevice::SetThreadCount(c.threads);
        std::vector<uint8_t> got[2][3];  // [batched][range, around, particles]
        for (int batched = 0; batched < 2; ++batched) {
            pf::CpuBackend::SetBatching(batched == 1);
            pf::ComputeProgram cs(shaders::GRID_PROGRAM);
            pf::GpuBuffer grid(n, 8), src(n, int(sizeof(PtclDataStruct))),
                dst(n, int(sizeof(PtclDataStruct)));
            pf::GpuBuffer range(cells, 8), around(cells, 24);
            grid.SetData(c.grid);
            src.SetData(ptcl);
            range.SetData(std::span(stale).first(size_t(cells) * 2));
            around.SetData(std::span(stale));
            cs.SetInt("_GridDimX", dimX);
            cs.SetInt("_GridDimY", dimY);
            cs.SetInt("_PtclCnt", n);
            const int clear = cs.FindKernel(shaders::CLEAR_GRID_INDICES_KERNEL),
                      indices = cs.FindKernel(shaders::BUILD_GRID_INDICES_KERNEL),
                      collect = cs.FindKernel(shaders::COLLECT_AROUND_KERNEL),
                      rearrange = cs.FindKernel(shaders::REARRANGE_KERNEL);
            cs.SetBuffer(clear, "_BufRangeRW", &range);
            cs.SetBuffer(indices, "_BufGrid", &grid);
            cs.SetBuffer(indices, "_BufRangeRW", &range);
            cs.SetBuffer(collect, "_BufRange", &range);
            cs.SetBuffer(collect, "_BufAroundPtclRangeRW", &around);
            cs.SetBuffer(rearrange, "_BufGrid", &grid);
            cs.SetBuffer(rearrange, "_BufPtcl", &src);
            cs.SetBuffer(rearrange, "_BufPtclRW", &dst);
            EXPECT_TRUE(cs.Dispatch(clear, cells / 64, 1, 1));
            EXPECT_TRUE(cs.Dispatch(indices, n / 64, 1, 1));
            EXPECT_TRUE(cs.Dispatch(collect, cells / 64, 1, 1));
            EXPECT_TRUE(cs.Dispatch(rearrange, n / 64, 1, 1));
            got[batched][0] = range.GetData<uint8_t>();
            got[batched][1] = around.GetData<uint8_t>();
            got[batched][2] = dst.GetData<uint8_t>();
        }
        pf::CpuBackend::SetBatching(true);
        const char* names[] = {"ranges", "neighbourhoods", "particles"};
        for (int b = 0; b < 3; ++b) {
            ASSERT_FALSE(got[0][b].empty());
            EXPECT_TRUE(got[0][b] == got[1][b]) << c.what << ", " << names[b];
        }
    }
    pf::ComputeDevice::Shutdown();
}

// The CPU backend runs a whole grid build (the cell keys, the sort, the ranges, the rearrange) as
// a count by cell. Every buffer, the sort's scratch included, must end with the bits of the
// dispatches one by one over stale contents, at every thread count: for particles as a sub-step
// leaves them (nearly in cell order), shuffled ones, all in one cell, and positions outside the
// grid or NaN.
TEST(GridBatchTest, AWholeGridBuildLeavesTheBitsOfTheDispatchesOneByOne) {
    pf::ComputeDevice::Init({pf::ComputeBackendKind::Cpu, 2});
    shaders::RegisterCpuPrograms();
    const pf::Vec2 maxHalf(9.98f, 17.28f);
    auto stirred = [&](int n, uint32_t seed) {  // in cell order, then moved about a cell
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> uni(-1.f, 1.f);
        std::vector<PtclDataStruct> p(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const float row = float(i) / float(n);
            p[size_t(i)].pos = {uni(rng) * maxHalf.x, (row * 2.f - 1.f) * maxHalf.y * 0.8f};
            p[size_t(i)].ptclIdx = uint32_t(i);
        }
        std::sort(p.begin(), p.end(), [](auto& a, auto& b) { return a.pos.y < b.pos.y; });
        for (auto& q : p) q.pos += pf::Vec2(uni(rng), uni(rng)) * 0.6f;
        return p;
    };
    auto shuffled = [&](int n) {
        std::vector<PtclDataStruct> p = stirred(n, 3);
        std::shuffle(p.begin(), p.end(), std::mt19937(4));
        return p;
    };
    auto oneCell = [&](int n) {
        std::vector<PtclDataStruct> p = stirred(n, 5);
        for (auto& q : p) q.pos = {0.1f, -0.2f};
        return p;
    };
    auto outside = [&](int n) {
        std::vector<PtclDataStruct> p = stirred(n, 6);
        for (int i = 0; i < n; i += 5) p[size_t(i)].pos = {i % 2 ? 1e6f : -40.f, i % 3 ? 25.f : -1e9f};
        for (int i = 3; i < n; i += 97) p[size_t(i)].pos.x = std::nanf("");
        return p;
    };
    const struct {
        const char* what;
        std::vector<PtclDataStruct> ptcl;
    } cases[] = {
        {"as a sub-step leaves them", stirred(8192, 1)},
        {"32768 as a sub-step leaves them", stirred(32768, 2)},
        {"shuffled", shuffled(4096)},
        {"all in one cell", oneCell(4096)},
        {"outside the grid and NaN", outside(8192)},
    };
    for (const auto& c : cases) {
        const int n = int(c.ptcl.size());
        std::vector<uint8_t> want[6];  // grid, scratch, ranges, neighbourhoods, sorted, old order
        for (int threads : {1, 1, 2, 4, 7}) {
            const bool batched = !want[0].empty();
            pf::CpuBackend::SetBatching(batched);
            pf::ComputeDevice::SetThreadCount(threads);
            pf::ComputeProgram grid(shaders::GRID_PROGRAM), sort(shaders::SORT_PROGRAM);
            GridSorter sorter;
            sorter.Bind(grid, sort);
            ASSERT_TRUE(sorter.Reset(GridGeometry::For(n, maxHalf)));
            GpuBufferPtr in = UsefullCS::MakeBuf(n, int(sizeof(PtclDataStruct)));
            GpuBufferPtr temp = UsefullCS::MakeBuf(n, int(sizeof(PtclDataStruct)));
            in->SetData(c.ptcl);
            const std::vector<uint32_t> stale(size_t(n) * sizeof(PtclDataStruct) / 4, 0xdeadbeefu);
            for (pf::GpuBuffer* b : {temp.get(), sorter.bufGrid(), sorter.bufBitonicTemp(), sorter.bufRange(),
                                     sorter.bufAround()})
                b->SetData(std::span(stale).first(size_t(b->count()) * size_t(b->stride()) / 4));
            sorter.Sort(in, temp);
            EXPECT_EQ(sorter.dispatchErrors(), 0);
            const std::vector<uint8_t> got[6] = {sorter.bufGrid()->GetData<uint8_t>(),
                                                 sorter.bufBitonicTemp()->GetData<uint8_t>(),
                                                 sorter.bufRange()->GetData<uint8_t>(),
                                                 sorter.bufAround()->GetData<uint8_t>(),
                                                 in->GetData<uint8_t>(),
                                                 temp->GetData<uint8_t>()};
            const char* names[] = {"entries",        "scratch",   "ranges",
                                   "neighbourhoods", "particles", "old order"};
            for (int b = 0; b < 6; ++b) {
                ASSERT_FALSE(got[b].empty());
                if (!batched)
                    want[b] = got[b];
                else
                    EXPECT_TRUE(got[b] == want[b])
                        << c.what << ", " << names[b] << ", " << threads << " threads";
            }
        }
    }
    pf::CpuBackend::SetBatching(true);
    pf::ComputeDevice::Shutdown();
}

// A 1080 x 2400 portrait screen: 30 x 65 cells padded to 1984, grid half extent (9, 19.5).
TEST(GridGeometry, PortraitPhone) {
    pf::ComputeDevice::Init({pf::ComputeBackendKind::Cpu, 1});
    fluidscene::Config cfg;
    cfg.ptclCnt = 4096;
    cfg.screenPx = {1080, 2400};
    fluidscene::Scene s(cfg);
    EXPECT_EQ(s.gridDim(), pf::Vec2Int(30, 65));
    EXPECT_EQ(s.rangeBuffer().count(), 1984);
    EXPECT_NEAR(s.gridStartPos().x, 9.f, 1e-5f);
    EXPECT_NEAR(s.gridStartPos().y, 19.5f, 1e-5f);
    pf::ComputeDevice::Shutdown();
}

INSTANTIATE_TEST_SUITE_P(Screens, GridTest,
                         ::testing::Values(pf::Vec2Int{1080, 1920}, pf::Vec2Int{2400, 1080}));

}  // namespace
