// The grid program "GridCS": buckets particles into cells of one effect radius, so the solver
// finds every neighbour in three contiguous index ranges. Sequence per solver step: BuildGridCS
// (sort keys), the bitonic sort of the keys (SortCS), ClearGridIndicesCS, BuildGridIndicesCS
// (per-cell ranges), CollectAroundIdxCS (3 x 3 neighbourhood ranges), RearrangeParticlesCS
// (copy the records into cell order). All kernels run 64 threads a group.
#include "fluid/ptcl_data.h"
#include "platform/compute/compute_device.h"
#include "platform/compute/cpu/cpu_kernel.h"
#include "shaders/cpu/grid_layout.h"
#include "shaders/cpu/program_registry.h"
#include "shaders/program_names.h"

#include <algorithm>
#include <cstddef>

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
    pf::ComputeDevice::RegisterProgram(std::move(d));
}

}  // namespace shaders
