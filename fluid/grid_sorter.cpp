/*
 * Sorts the particles by grid cell on the compute device, so that a solver can find neighbours
 * through ranges of consecutive particles. Sort writes one grid entry per particle, orders the
 * entries with BitonicSort, derives a range per cell and the ranges around it, and copies the
 * particles into the new order. Bind and Reset must come first; afterwards another program
 * receives the same grid through SetGridConstants and SetAroundBuffer. BitonicSort needs neither,
 * as it works only on its arguments.
 */
#include "fluid/grid_sorter.h"

#include "shaders/program_names.h"

#include <cmath>

namespace {

// The grid and sort programs' parameter and buffer names, turned into ids once per process.
struct GridIds {
    static int id(const char* name) { return pf::ComputeProgram::PropertyToID(name); }
    int gridStartPos = id("_GridStartPos"), gridDimX = id("_GridDimX"), gridDimY = id("_GridDimY");
    int cellRevW = id("_CellRevW"), ptclCnt = id("_PtclCnt");
    int level = id("_Level"), levelMask = id("_LevelMask"), width = id("_Width"), height = id("_Height");
    int bufPtcl = id("_BufPtcl"), bufPtclRW = id("_BufPtclRW"), bufGrid = id("_BufGrid"),
        bufGridRW = id("_BufGridRW");
    int bufRange = id("_BufRange"), bufRangeRW = id("_BufRangeRW"), bufAroundRW = id("_BufAroundPtclRangeRW");
    int bufAround = id("_BufAroundPtclRange"), data = id("Data"), input = id("Input");
};

const GridIds& Ids() {
    // Built at the first call rather than at program start, so the name lookup does not depend on
    // the order of static initialisation.
    static const GridIds ids;
    return ids;
}

}  // namespace

// Sized from the largest box rather than the current one, so the grid need not change when the box
// moves within that limit.
GridGeometry GridGeometry::For(int ptclCnt, pf::Vec2 maxSimAreaHalf) {
    GridGeometry g;
    g.ptclCnt = ptclCnt;
    g.dimW = int(std::ceil(2.f * maxSimAreaHalf.x * CELL_REV_W));
    g.dimH = int(std::ceil(2.f * maxSimAreaHalf.y * CELL_REV_W));
    // Half the grid's full extent, taken after rounding up, so the grid is centred on the origin
    // and reaches at least to the box's edges.
    g.startPos = pf::Vec2(float(g.dimW), float(g.dimH)) * CELL_WIDTH * 0.5f;
    const int n = g.dimW * g.dimH;
    // Rounds up to whole thread groups: if a group had 64 threads, 130 cells would become 192, or
    // 3 groups. Zero or less is passed on for Reset to refuse.
    g.cells = n <= 0 ? n : (n + THREADS_CELL - 1) / THREADS_CELL * THREADS_CELL;
    // Integer division, so the count has to be a multiple of THREADS_PTCL; a remainder would get
    // no group.
    g.groupsPtcl = ptclCnt / THREADS_PTCL;
    g.groupsCell = g.cells / THREADS_CELL;
    return g;
}

// Keeps the addresses of both programs, which must therefore stay in place for as long as Sort is
// used.
void GridSorter::Bind(pf::ComputeProgram& grid, pf::ComputeProgram& sort) {
    _grid = &grid;
    _sort = &sort;
    _kBuildGrid = grid.FindKernel(shaders::BUILD_GRID_KERNEL);
    _kClearGridIndices = grid.FindKernel(shaders::CLEAR_GRID_INDICES_KERNEL);
    _kBuildGridIndices = grid.FindKernel(shaders::BUILD_GRID_INDICES_KERNEL);
    _kCollectAround = grid.FindKernel(shaders::COLLECT_AROUND_KERNEL);
    _kRearrange = grid.FindKernel(shaders::REARRANGE_KERNEL);
}

// Old buffers go first, even if the new geometry is refused. False leaves none behind, and Sort
// then returns at once.
bool GridSorter::Reset(const GridGeometry& g) {
    _geo = g;
    Release();
    if (g.ptclCnt <= 0 || g.cells <= 0 || !shaders::IsSortableCount(uint32_t(g.ptclCnt))) return false;
    _bufGrid = UsefullCS::MakeBuf(g.ptclCnt, 8);
    _bufBitonicTemp = UsefullCS::MakeBuf(g.ptclCnt, 8);
    _bufRange = UsefullCS::MakeBuf(g.cells, 8);
    _bufAround = UsefullCS::MakeBuf(g.cells, 24);
    return true;
}

void GridSorter::Release() {
    UsefullCS::ReleaseBuf(_bufGrid);
    UsefullCS::ReleaseBuf(_bufBitonicTemp);
    UsefullCS::ReleaseBuf(_bufRange);
    UsefullCS::ReleaseBuf(_bufAround);
}

// Lets the program that searches for neighbours map positions to cells with the same numbers the
// grid was built with.
void GridSorter::SetGridConstants(pf::ComputeProgram& cs) const {
    const GridIds& ids = Ids();
    cs.SetVector(ids.gridStartPos, pf::Vec4(_geo.startPos.x, _geo.startPos.y, 0.f, 0.f));
    cs.SetInt(ids.gridDimX, _geo.dimW);
    cs.SetInt(ids.gridDimY, _geo.dimH);
    cs.SetFloat(ids.cellRevW, GridGeometry::CELL_REV_W);
}

void GridSorter::SetAroundBuffer(pf::ComputeProgram& cs, int kernel) const {
    cs.SetBuffer(kernel, Ids().bufAround, _bufAround.get());
}

void GridSorter::dispatch(pf::ComputeProgram& cs, int kernel, int x, int y, int z) {
    // A failed dispatch is counted and the sequence goes on.
    if (!cs.Dispatch(kernel, x, y, z)) ++_dispatchErrors;
}

// Both slots are references because the function ends by swapping them: on return `in` holds the
// particles in cell order and `temp` the former order. If a guard stops it, both stay untouched.
void GridSorter::Sort(GpuBufferPtr& in, GpuBufferPtr& temp) {
    if (!_grid || !_bufGrid || !in || !temp || in->count() != _geo.ptclCnt) return;
    const GridIds& ids = Ids();
    pf::ComputeProgram& cs = *_grid;
    SetGridConstants(cs);
    cs.SetInt(ids.ptclCnt, _geo.ptclCnt);

    cs.SetBuffer(_kBuildGrid, ids.bufPtcl, in.get());
    cs.SetBuffer(_kBuildGrid, ids.bufGridRW, _bufGrid.get());
    dispatch(cs, _kBuildGrid, _geo.groupsPtcl, 1, 1);

    // Must precede the range kernels, since a cell can be described by one range only when its
    // entries lie side by side. The result is back in _bufGrid.
    _dispatchErrors += BitonicSort(*_sort, *_bufGrid, *_bufBitonicTemp, uint32_t(_geo.ptclCnt));

    // The buffer still holds the ranges of the previous sort, and they must be gone before new
    // ones are written.
    cs.SetBuffer(_kClearGridIndices, ids.bufRangeRW, _bufRange.get());
    dispatch(cs, _kClearGridIndices, _geo.groupsCell, 1, 1);

    cs.SetBuffer(_kBuildGridIndices, ids.bufGrid, _bufGrid.get());
    cs.SetBuffer(_kBuildGridIndices, ids.bufRangeRW, _bufRange.get());
    dispatch(cs, _kBuildGridIndices, _geo.groupsPtcl, 1, 1);

    cs.SetBuffer(_kCollectAround, ids.bufRange, _bufRange.get());
    cs.SetBuffer(_kCollectAround, ids.bufAroundRW, _bufAround.get());
    dispatch(cs, _kCollectAround, _geo.groupsCell, 1, 1);

    // Reads one buffer and writes another, because parallel threads reordering in place would
    // overwrite particles not yet copied.
    cs.SetBuffer(_kRearrange, ids.bufGrid, _bufGrid.get());
    cs.SetBuffer(_kRearrange, ids.bufPtcl, in.get());
    cs.SetBuffer(_kRearrange, ids.bufPtclRW, temp.get());
    dispatch(cs, _kRearrange, _geo.groupsPtcl, 1, 1);

    // Exchanges pointers, not contents, so a program that had the old buffer bound must be given
    // the new one.
    UsefullCS::SwapBuffer(in, temp);
}

// Treats the n entries as a table of n / BITONIC_BLOCK rows. n must be a power of two, with enough
// rows to fill a transpose tile, or the group counts below become 0. Returns the number of failed
// dispatches.
int GridSorter::BitonicSort(pf::ComputeProgram& cs, pf::GpuBuffer& in, pf::GpuBuffer& temp, uint32_t n) {
    const GridIds& ids = Ids();
    constexpr uint32_t B = BITONIC_BLOCK, T = TRANSPOSE_TILE;
    // Kernel indices are looked up here: the sort runs from programs that are not bound.
    const int ks = cs.FindKernel(shaders::BITONIC_SORT_KERNEL), kt = cs.FindKernel(shaders::TRANSPOSE_KERNEL);
    int errors = 0;
    auto run = [&](int kernel, int x, int y) { errors += cs.Dispatch(kernel, x, y, 1) ? 0 : 1; };
    auto constants = [&](uint32_t level, uint32_t mask, uint32_t w, uint32_t h) {
        cs.SetInt(ids.level, int(level));
        cs.SetInt(ids.levelMask, int(mask));
        cs.SetInt(ids.width, int(w));
        cs.SetInt(ids.height, int(h));
    };
    const uint32_t rows = n / B;
    // Up to the block size all compared entries lie within one row, so each row is sorted by its
    // own group.
    for (uint32_t level = 2; level <= B; level <<= 1) {
        constants(level, level, rows, B);
        cs.SetBuffer(ks, ids.data, &in);
        run(ks, int(rows), 1);
    }
    // Larger levels compare entries from different rows. Transposing brings them into one row of
    // `temp`, where the same sort kernel can reach them.
    for (uint32_t level = B << 1; level <= n; level <<= 1) {
        // The mask is level / B except in the last round: for n = 8192, level 4096 keeps its bit,
        // while level 8192 gives 0, so the final merge runs in a single direction.
        constants(level / B, (level & ~n) / B, B, rows);
        cs.SetBuffer(kt, ids.input, &in);
        cs.SetBuffer(kt, ids.data, &temp);
        run(kt, int(B / T), int(rows / T));
        cs.SetBuffer(ks, ids.data, &temp);
        run(ks, int(rows), 1);

        // Turns the table back and finishes this level within the rows. Each round thus ends with
        // its data in `in`, where the caller expects the result.
        constants(B, level, rows, B);
        cs.SetBuffer(kt, ids.input, &temp);
        cs.SetBuffer(kt, ids.data, &in);
        run(kt, int(rows / T), int(B / T));
        cs.SetBuffer(ks, ids.data, &in);
        run(ks, int(rows), 1);
    }
    return errors;
}
