#pragma once
// The cells of many particles at once, eight to a vector: bit for bit what CellOf gives one by
// one (the same float operations, clamps and truncation), for the passes that find every
// particle's cell each sub-step: the grid build's count and the solver's neighbourhoods.
#include "fluid/ptcl_data.h"
#include "shaders/cpu/grid_layout.h"

#include <cstdint>

namespace shaders {

struct CellGrid {
    pf::Vec2 start;  // -_GridStartPos, as CellOf takes it
    float cellRev;
    int32_t dimX, dimY;  // already guarded (SafeDim)
};

// cells[k] = CellOf(ptcl[k].pos) for k < count, and rows[k] its row unless rows is null.
void CellsOf(const PtclDataStruct* ptcl, uint32_t count, const CellGrid& g, uint32_t* cells, int32_t* rows);

}  // namespace shaders
