/*
 * Works out which particles a group's pair loops have to read. Neighbourhoods turns each
 * particle's cell into three clipped index ranges and notes where the cell changes; BandOf then
 * merges the ranges run by run into one segment per grid row and lays the segments end to end.
 * RangesIn later maps particle indices to band slots through those segments, so Neighbourhoods has
 * to run before BandOf.
 */
#include "shaders/cpu/fluid_band.h"

#include "shaders/cpu/fluid_lanes.h"
#include "shaders/cpu/grid_cells.h"

#include <algorithm>
#include <cstring>

namespace shaders::fluid_kernels {

void OwnPositions(const PtclDataStruct* ptcl, uint32_t begin, uint32_t end, float* xy) {
    const PtclDataStruct* own = ptcl + begin;
    for (; ptcl + end - own >= 2; own += 2, xy += 4)  // x, y of two particles from their motion halves
        Store(xy,
              __builtin_shufflevector(Load<f32x4>(&own[0].pos.x), Load<f32x4>(&own[1].pos.x), 0, 1, 4, 5));
    // An odd last particle is copied alone, so xy receives exactly two floats per particle.
    if (own < ptcl + end) std::memcpy(xy, &own->pos, sizeof(pf::Vec2));
}

Neighbourhood NeighbourhoodOf(const AroundRange* around, uint32_t aroundCount, uint32_t cell, uint32_t n) {
    Neighbourhood nb{};
    if (cell >= aroundCount) return nb;
    for (int r = 0; r < 3; ++r) {
        const CellRange rg = around[cell].rows[r];
        // With n = 100, a range [90, 120) becomes [90, 100) and [120, 130) becomes the empty [100,
        // 100), so the subtraction for total cannot wrap.
        const uint32_t first = std::min(rg.first, n), end = std::min(rg.end, n);
        nb.rows[r] = {first, std::max(first, end)};
        nb.total += nb.rows[r].end - nb.rows[r].first;
    }
    return nb;
}

uint32_t Neighbourhoods(const pf::CpuKernelContext& ctx, const Step& s, const PtclDataStruct* ptcl,
                        uint32_t begin, uint32_t end, uint32_t n, Neighbourhood* nbs, int32_t* rows,
                        uint32_t* runFirst) {
    const auto* around = ctx.buffers[0].as<const AroundRange>();
    const uint32_t count = end - begin;
    uint32_t cells[kGroup];
    CellsOf(ptcl + begin, count, {s.gridStart, s.cellRev, s.dimX, s.dimY}, cells, rows);
    uint32_t runs = 0;
    Neighbourhood nb{};
    for (uint32_t k = 0; k < count; ++k) {
        if (k == 0 || cells[k] != cells[k - 1]) {
            nb = NeighbourhoodOf(around, ctx.buffers[0].count, cells[k], n);
            runFirst[runs++] = k;
        }
        nbs[k] = nb;
    }
    return runs;
}

Band BandOf(const Neighbourhood* nbs, const int32_t* cellRow, const uint32_t* runFirst, uint32_t runs) {
    Band b;
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (uint32_t r = 0; r < runs; ++r) {
        lo = std::min(lo, cellRow[runFirst[r]] - 1);
        hi = std::max(hi, cellRow[runFirst[r]] + 1);
    }
    // seg has kMaxRows entries; a taller spread returns with ok still false.
    if (hi - lo + 1 > kMaxRows) return b;
    b.row0 = lo;
    b.rows = hi - lo + 1;
    // An inverted range, so the first min and max below simply take over the run's bounds.
    for (int r = 0; r < b.rows; ++r) b.seg[r] = {UINT32_MAX, 0, 0};
    for (uint32_t r = 0; r < runs; ++r) {
        const uint32_t i = runFirst[r];
        for (int k = 0; k < 3; ++k) {
            const CellRange& rg = nbs[i].rows[k];
            if (rg.end <= rg.first) continue;
            Segment& sg = b.seg[cellRow[i] - 1 + k - lo];
            sg.first = std::min(sg.first, rg.first);
            sg.end = std::max(sg.end, rg.end);
        }
    }
    for (int r = 0; r < b.rows; ++r) {
        Segment& sg = b.seg[r];
        if (sg.end <= sg.first) sg = {0, 0, 0};
        // Running sum: segments of 10, 0 and 7 particles start at 0, 10 and 10, and size ends at
        // 17.
        sg.at = b.size;
        b.size += sg.end - sg.first;
    }
    b.ok = b.size <= kBand;
    return b;
}

}  // namespace shaders::fluid_kernels
