#pragma once
// Layouts shared by the grid program and the solver program, which must agree on them: how a
// position maps to a cell, the sort entry of _BufGrid, the per-cell range of _BufGridPtclRange
// and the three row ranges of _BufAroundPtclRange.
//
// Cells are numbered row-major, cell = cy * dimX + cx, with (0, 0) at the grid's minimum corner
// (-_GridStartPos). Positions outside the grid fall into its border cells; NaN falls into cell
// 0, so a bad value can never index outside the grid.
#include "platform/base/types.h"

#include <cstdint>

namespace shaders {

struct GridEntry {  // one sort entry: ordered by (cell, ptcl) so the sort has a total order
    uint32_t cell;
    uint32_t ptcl;  // position of the particle in the buffer being sorted
};
static_assert(sizeof(GridEntry) == 8);

struct CellRange {  // sorted positions [first, end) of one cell's particles; empty when equal
    uint32_t first;
    uint32_t end;
};
static_assert(sizeof(CellRange) == 8);

struct AroundRange {  // rows cy-1, cy, cy+1 of a cell's 3 x 3 neighbourhood, each contiguous
    CellRange rows[3];
};
static_assert(sizeof(AroundRange) == 24);

inline int32_t CellCoord(float p, float startHalf, float cellRev, int32_t dim) {
    float f = (p + startHalf) * cellRev;
    const float hi = float(dim - 1);
    f = f > 0.f ? f : 0.f;  // NaN compares false and lands on 0
    f = f < hi ? f : hi;
    return int32_t(f);
}

inline uint32_t CellOf(pf::Vec2 pos, pf::Vec2 startHalf, float cellRev, int32_t dimX, int32_t dimY) {
    return uint32_t(CellCoord(pos.y, startHalf.y, cellRev, dimY) * dimX +
                    CellCoord(pos.x, startHalf.x, cellRev, dimX));
}

// Guards the grid constants once per group: a zero or negative dimension acts as 1.
inline int32_t SafeDim(int32_t d) {
    return d > 0 ? d : 1;
}

}  // namespace shaders
