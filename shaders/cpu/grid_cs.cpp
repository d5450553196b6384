// The grid program "GridCS": buckets particles into cells of one effect radius, so the solver
// finds every neighbour in three contiguous index ranges. Sequence per solver step: BuildGridCS
// (sort keys), the bitonic sort of the keys (SortCS), ClearGridIndicesCS, BuildGridIndicesCS
// (per-cell ranges), CollectAroundIdxCS (3 x 3 neighbourhood ranges), RearrangeParticlesCS
// (copy the records into cell order). All kernels run 64 threads a group.
#include "fluid/ptcl_data.h"
#include "platform/compute/compute_device.h"
#include "platform/compute/cpu/cpu_kernel.h"
#include "platform/compute/cpu/worker_pool.h"
#include "shaders/cpu/grid_count.h"
#include "shaders/cpu/grid_layout.h"
#include "shaders/cpu/program_registry.h"
#include "shaders/cpu/sort_network.h"
#include "shaders/program_names.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <span>

namespace shaders {

namespace {

constexpr uint32_t kGroup = 64;

struct GridParams {
    pf::Vec4 gridStartPos;  // xy: half extent of the grid
    int32_t gridDimX;
    int32_t gridDimY;
    float cellRevW;
    int32_t ptclCnt;
};

// BuildGridCS: _BufPtcl (R), _BufGridRW (RW)
void BuildGrid(const pf::CpuKernelContext& ctx, uint32_t gx, uint32_t, uint32_t) {
    const auto& p = ctx.Params<GridParams>();
    const auto* ptcl = ctx.buffers[0].as<const PtclDataStruct>();
    auto* grid = ctx.buffers[1].as<GridEntry>();
    const uint32_t n =
        std::min({uint32_t(std::max(p.ptclCnt, 0)), ctx.buffers[0].count, ctx.buffers[1].count});
    const int32_t dimX = SafeDim(p.gridDimX), dimY = SafeDim(p.gridDimY);
    const pf::Vec2 start(p.gridStartPos);
    const uint32_t end = std::min(n, (gx + 1) * kGroup);
    for (uint32_t i = gx * kGroup; i < end; ++i)
        grid[i] = {CellOf(ptcl[i].pos, start, p.cellRevW, dimX, dimY), i};
}

// ClearGridIndicesCS: _BufRangeRW (RW)
void ClearGridIndices(const pf::CpuKernelContext& ctx, uint32_t gx, uint32_t, uint32_t) {
    auto* range = ctx.buffers[0].as<CellRange>();
    const uint32_t end = std::min(ctx.buffers[0].count, (gx + 1) * kGroup);
    for (uint32_t c = gx * kGroup; c < end; ++c) range[c] = {0, 0};
}

// BuildGridIndicesCS: _BufGrid (R), _BufRangeRW (RW). The first and last entry of each run of
// equal cells write that cell's bounds; each bound has exactly one writer.
void BuildGridIndices(const pf::CpuKernelContext& ctx, uint32_t gx, uint32_t, uint32_t) {
    const auto& p = ctx.Params<GridParams>();
    const auto* grid = ctx.buffers[0].as<const GridEntry>();
    auto* range = ctx.buffers[1].as<CellRange>();
    const uint32_t n = std::min(uint32_t(std::max(p.ptclCnt, 0)), ctx.buffers[0].count);
    const uint32_t cells = ctx.buffers[1].count;
    const uint32_t end = std::min(n, (gx + 1) * kGroup);
    for (uint32_t i = gx * kGroup; i < end; ++i) {
        const uint32_t c = grid[i].cell;
        if (c >= cells) continue;
        if (i == 0 || grid[i - 1].cell != c) range[c].first = i;
        if (i + 1 == n || grid[i + 1].cell != c) range[c].end = i + 1;
    }
}

// CollectAroundIdxCS: _BufRange (R), _BufAroundPtclRangeRW (RW). Cells of one row are
// consecutive in sorted order, so the three cells of a row form one range. Branch-free: which
// cells are empty follows no pattern a branch predictor could learn.
void CollectAroundIdx(const pf::CpuKernelContext& ctx, uint32_t gx, uint32_t, uint32_t) {
    const auto& p = ctx.Params<GridParams>();
    const auto* range = ctx.buffers[0].as<const CellRange>();
    auto* around = ctx.buffers[1].as<AroundRange>();
    const int32_t dimX = SafeDim(p.gridDimX), dimY = SafeDim(p.gridDimY);
    const uint32_t cellsIn = ctx.buffers[0].count;
    const uint32_t realCells = cellsIn > 0 ? uint32_t(dimX) * uint32_t(dimY) : 0;  // range[0] must exist
    const uint32_t end = std::min(ctx.buffers[1].count, (gx + 1) * kGroup);
    const CellRange none{0, 0};
    for (uint32_t c = gx * kGroup; c < end; ++c) {
        AroundRange out{};
        if (c < realCells) {
            const int32_t cy = int32_t(c / uint32_t(dimX)), cx = int32_t(c % uint32_t(dimX));
            for (int r = 0; r < 3; ++r) {
                const int32_t y = cy - 1 + r;
                const bool rowIn = y >= 0 && y < dimY;
                uint32_t first = UINT32_MAX, last = 0;
                for (int32_t x = cx - 1; x <= cx + 1; ++x) {
                    const uint32_t idx = uint32_t(y * dimX + x);
                    const bool in = rowIn && x >= 0 && x < dimX && idx < cellsIn;
                    const CellRange rg = range[in ? idx : 0];
                    const bool used = in && rg.end > rg.first;
                    first = std::min(first, used ? rg.first : UINT32_MAX);
                    last = std::max(last, used ? rg.end : 0u);
                }
                out.rows[r] = last > 0 ? CellRange{first, last} : none;
            }
        }
        around[c] = out;
    }
}

// RearrangeParticlesCS: _BufGrid (R), _BufPtcl (R), _BufPtclRW (RW). Copies whole records into
// sorted order and stores each particle's cell.
void RearrangeParticles(const pf::CpuKernelContext& ctx, uint32_t gx, uint32_t, uint32_t) {
    const auto& p = ctx.Params<GridParams>();
    const auto* grid = ctx.buffers[0].as<const GridEntry>();
    const auto* src = ctx.buffers[1].as<const PtclDataStruct>();
    auto* dst = ctx.buffers[2].as<PtclDataStruct>();
    const uint32_t n =
        std::min({uint32_t(std::max(p.ptclCnt, 0)), ctx.buffers[0].count, ctx.buffers[2].count});
    const uint32_t srcCount = ctx.buffers[1].count;
    const uint32_t end = std::min(n, (gx + 1) * kGroup);
    for (uint32_t i = gx * kGroup; i < end; ++i) {
        const GridEntry e = grid[i];
        if (e.ptcl >= srcCount) continue;
        dst[i] = src[e.ptcl];
        dst[i].cellIdx = int32_t(e.cell);
    }
}

// The end of a grid build as the backend queues it: ClearGridIndicesCS, BuildGridIndicesCS,
// CollectAroundIdxCS, RearrangeParticlesCS. The first two become one pass over the sorted
// entries, which writes every cell's range once (empty cells where the clear would leave them
// empty); the last two, which share no buffer they write, run as one dispatch. Every buffer
// ends as the four dispatches one by one leave it; entries out of cell order, or anything else
// the pass cannot prove, run them one by one.

constexpr int kBuildKernel = 0, kClearKernel = 1, kIndicesKernel = 2, kCollectKernel = 3,
              kRearrangeKernel = 4;  // as registered

size_t RunGridBatch(std::span<const pf::CpuDispatch> queue, pf::WorkerPool& pool);

bool IsGrid(const pf::CpuDispatch& d, int kernel) {
    return d.program && d.program->cpuBatch == &RunGridBatch && d.kernel == kernel && d.ctx.groups[1] == 1 &&
           d.ctx.groups[2] == 1;
}

// Whether the groups of d cover `count` elements.
bool Covers(const pf::CpuDispatch& d, uint32_t count) {
    return uint64_t(d.ctx.groups[0]) * kGroup >= count;
}

struct GridTail {
    const pf::CpuDispatch *clear, *indices, *collect, *rearrange;
};

bool MatchTail(std::span<const pf::CpuDispatch> q, GridTail& t) {
    if (q.size() < 4 || !IsGrid(q[0], kClearKernel) || !IsGrid(q[1], kIndicesKernel) ||
        !IsGrid(q[2], kCollectKernel) || !IsGrid(q[3], kRearrangeKernel))
        return false;
    t = {&q[0], &q[1], &q[2], &q[3]};
    const pf::CpuBufferView range = t.clear->ctx.buffers[0], grid = t.indices->ctx.buffers[0];
    const pf::CpuBufferView around = t.collect->ctx.buffers[1], dst = t.rearrange->ctx.buffers[2];
    const pf::CpuBufferView src = t.rearrange->ctx.buffers[1];
    const auto& p = t.indices->ctx.Params<GridParams>();
    const uint32_t n = std::min(uint32_t(std::max(p.ptclCnt, 0)), grid.count);
    const std::byte* written[] = {range.data, around.data, dst.data};
    const std::byte* read[] = {grid.data, src.data};
    for (const std::byte* w : written)
        for (const std::byte* r : read)
            if (w == r) return false;
    return range.data != around.data && range.data != dst.data && around.data != dst.data &&
           t.indices->ctx.buffers[1].data == range.data && t.collect->ctx.buffers[0].data == range.data &&
           t.rearrange->ctx.buffers[0].data == grid.data && t.indices->ctx.buffers[1].count == range.count &&
           t.collect->ctx.buffers[0].count == range.count &&
           t.rearrange->ctx.buffers[0].count == grid.count && Covers(*t.clear, range.count) &&
           Covers(*t.indices, n);
}

struct RangesPass {
    const GridEntry* grid;
    CellRange* range;
    uint32_t n, cells;
    std::atomic<bool>* unsorted;
};

// Entries [begin, end) of the sorted grid. The last entry of each run of a cell writes the
// run's end, empties the cells up to the next entry's cell and writes that run's first; the
// first entry also empties the cells before it. So every cell has exactly one writer, and the
// work branches once per run instead of at every entry.
void WriteRanges(const RangesPass& r, uint32_t begin, uint32_t end) {
    const CellRange empty{0, 0};
    if (begin == 0) {
        const uint32_t c = r.grid[0].cell;
        for (uint32_t g = 0; g < std::min(c, r.cells); ++g) r.range[g] = empty;
        if (c < r.cells) r.range[c].first = 0;
    }
    for (uint32_t i = begin; i < end; ++i) {
        const uint32_t c = r.grid[i].cell;
        const bool last = i + 1 == r.n;
        const uint32_t next = last ? UINT32_MAX : r.grid[i + 1].cell;
        if (c == next) continue;
        if (c > next) {
            r.unsorted->store(true, std::memory_order_relaxed);
            return;
        }
        if (c < r.cells) r.range[c].end = i + 1;
        for (uint32_t g = c + 1; g < std::min(next, r.cells); ++g) r.range[g] = empty;
        if (next < r.cells) r.range[next].first = i + 1;
    }
}

struct CollectAndRearrange {
    const pf::CpuKernelContext *collect, *rearrange;
    uint32_t collectGroups;
};

void RunCollectAndRearrange(void* user, uint32_t begin, uint32_t end) {
    const auto& w = *static_cast<const CollectAndRearrange*>(user);
    for (uint32_t g = begin; g < end; ++g) {
        if (g < w.collectGroups)
            CollectAroundIdx(*w.collect, g, 0, 0);
        else
            RearrangeParticles(*w.rearrange, g - w.collectGroups, 0, 0);
    }
}

// A whole grid build as the backend queues it: BuildGridCS, a whole sort of its entries (SortCS),
// then the end of the build; counted by cell in two passes (grid_count.h) when every dispatch
// reads the grid constants and buffers that counting assumes. Returns the dispatches it ran.
size_t RunWholeBuild(std::span<const pf::CpuDispatch> q, pf::WorkerPool& pool) {
    if (q.empty() || !IsGrid(q[0], kBuildKernel)) return 0;
    SortBuffers sort;
    const size_t sorted = MatchWholeSort(q.subspan(1), sort);
    GridTail t;
    if (sorted == 0 || !MatchTail(q.subspan(1 + sorted), t)) return 0;
    const pf::CpuDispatch& build = q[0];
    const pf::CpuBufferView src = build.ctx.buffers[0], grid = build.ctx.buffers[1];
    const pf::CpuBufferView range = t.clear->ctx.buffers[0], around = t.collect->ctx.buffers[1];
    const pf::CpuBufferView dst = t.rearrange->ctx.buffers[2];
    for (const pf::CpuDispatch* d : {t.clear, t.indices, t.collect, t.rearrange})
        if (std::memcmp(d->ctx.params, build.ctx.params, sizeof(GridParams)) != 0) return 0;
    const auto& p = build.ctx.Params<GridParams>();
    const uint32_t n = grid.count;
    const int32_t dimX = SafeDim(p.gridDimX), dimY = SafeDim(p.gridDimY);
    const uint64_t cells = uint64_t(dimX) * uint64_t(dimY);
    const bool shapes = p.ptclCnt == int32_t(n) && src.count == n && dst.count == n &&
                        src.stride == sizeof(PtclDataStruct) && dst.stride == sizeof(PtclDataStruct) &&
                        Covers(build, n) && Covers(*t.rearrange, n) && Covers(*t.collect, around.count) &&
                        cells <= range.count && cells <= COUNTED_MAX_CELLS;
    const bool buffers = sort.data.data == grid.data && t.indices->ctx.buffers[0].data == grid.data &&
                         t.rearrange->ctx.buffers[1].data == src.data && src.data != grid.data &&
                         src.data != dst.data && grid.data != dst.data;
    const std::byte* temp = sort.temp.data;
    if (!shapes || !buffers || temp == src.data || temp == dst.data || temp == range.data ||
        temp == around.data)
        return 0;
    const CountedGridBuild b{src.as<const PtclDataStruct>(),
                             dst.as<PtclDataStruct>(),
                             grid.as<GridEntry>(),
                             sort.temp.as<GridEntry>(),
                             range.as<CellRange>(),
                             around.as<AroundRange>(),
                             n,
                             range.count,
                             around.count,
                             dimX,
                             dimY,
                             pf::Vec2(p.gridStartPos),
                             p.cellRevW};
    RunCountedGridBuild(b, pool);
    return 1 + sorted + 4;
}

size_t RunGridBatch(std::span<const pf::CpuDispatch> queue, pf::WorkerPool& pool) {
    if (const size_t ran = RunWholeBuild(queue, pool)) return ran;
    GridTail t;
    if (!MatchTail(queue, t)) return 0;
    const auto& p = t.indices->ctx.Params<GridParams>();
    const pf::CpuBufferView grid = t.indices->ctx.buffers[0], range = t.clear->ctx.buffers[0];
    const uint32_t n = std::min(uint32_t(std::max(p.ptclCnt, 0)), grid.count);
    if (n == 0) return 0;
    std::atomic<bool> unsorted{false};
    const RangesPass r{grid.as<const GridEntry>(), range.as<CellRange>(), n, range.count, &unsorted};
    auto ranges = [&r](uint32_t begin, uint32_t end) { WriteRanges(r, begin, end); };
    pool.ParallelFor(n, 0, ranges);
    if (unsorted.load(std::memory_order_relaxed)) return 0;  // the clear and the rest redo it all
    CollectAndRearrange w{&t.collect->ctx, &t.rearrange->ctx, t.collect->ctx.groups[0]};
    pool.ParallelFor(w.collectGroups + t.rearrange->ctx.groups[0], 0, &RunCollectAndRearrange, &w);
    return 4;
}

}  // namespace

void RegisterGridProgram() {
    using pf::BufferAccess;
    using pf::ParamType;
    pf::ProgramDesc d;
    d.name = GRID_PROGRAM;
    d.paramBlockSize = sizeof(GridParams);
    d.params = {
        {"_GridStartPos", ParamType::Vector, offsetof(GridParams, gridStartPos)},
        {"_GridDimX", ParamType::Int, offsetof(GridParams, gridDimX)},
        {"_GridDimY", ParamType::Int, offsetof(GridParams, gridDimY)},
        {"_CellRevW", ParamType::Float, offsetof(GridParams, cellRevW)},
        {"_PtclCnt", ParamType::Int, offsetof(GridParams, ptclCnt)},
    };
    d.kernels = {
        {BUILD_GRID_KERNEL,
         {kGroup, 1, 1},
         {{"_BufPtcl", sizeof(PtclDataStruct), BufferAccess::Read},
          {"_BufGridRW", 8, BufferAccess::ReadWrite}},
         {},
         &BuildGrid},
        {CLEAR_GRID_INDICES_KERNEL,
         {kGroup, 1, 1},
         {{"_BufRangeRW", 8, BufferAccess::ReadWrite}},
         {},
         &ClearGridIndices},
        {BUILD_GRID_INDICES_KERNEL,
         {kGroup, 1, 1},
         {{"_BufGrid", 8, BufferAccess::Read}, {"_BufRangeRW", 8, BufferAccess::ReadWrite}},
         {},
         &BuildGridIndices},
        {COLLECT_AROUND_KERNEL,
         {kGroup, 1, 1},
         {{"_BufRange", 8, BufferAccess::Read}, {"_BufAroundPtclRangeRW", 24, BufferAccess::ReadWrite}},
         {},
         &CollectAroundIdx},
        {REARRANGE_KERNEL,
         {kGroup, 1, 1},
         {{"_BufGrid", 8, BufferAccess::Read},
          {"_BufPtcl", sizeof(PtclDataStruct), BufferAccess::Read},
          {"_BufPtclRW", sizeof(PtclDataStruct), BufferAccess::ReadWrite}},
         {},
         &RearrangeParticles},
    };
    d.cpuBatch = &RunGridBatch;
    pf::ComputeDevice::RegisterProgram(std::move(d));
}

}  // namespace shaders
