#pragma once
// A whole grid build counted by cell, for the grid program's batch runner on the CPU backend.
//
// BuildGridCS gives particle i the entry (its cell, i); the bitonic sort of those entries, the
// cell ranges, the neighbourhood ranges and the rearrange that follow leave bits that depend on
// each particle's cell alone: the sorted order is the stable order by cell, every range is a
// stretch of it, and the sort's scratch holds what sort_network.h says. So one pass that counts
// the particles per cell and one that places them reach every buffer at once, instead of a pass
// per dispatch. The runner checks that the queue holds exactly that sequence before it comes here.
//
// Threading: called on the dispatching thread; the work runs on the pool, split into chunks of
// particles that are each counted and placed by one worker, so every thread count gives the same
// bits. The working arrays belong to the calling thread and are kept between builds.
#include "fluid/ptcl_data.h"
#include "platform/base/types.h"
#include "platform/compute/cpu/worker_pool.h"
#include "shaders/cpu/grid_layout.h"

#include <cstdint>

namespace shaders {

struct CountedGridBuild {
    const PtclDataStruct* src;  // the particles the build reads (_BufPtcl)
    PtclDataStruct* dst;        // ... and writes in cell order (_BufPtclRW)
    GridEntry* grid;            // n sort entries, sorted on return
    GridEntry* scratch;         // n, the sort's scratch
    CellRange* range;
    AroundRange* around;
    uint32_t n;  // a count the sort takes, at most 65536
    uint32_t rangeCount, aroundCount;
    int32_t dimX, dimY;  // already guarded (SafeDim); dimX * dimY <= rangeCount
    pf::Vec2 start;
    float cellRev;
};

// The most cells a counted build takes; a larger grid goes through the dispatches.
inline constexpr uint32_t COUNTED_MAX_CELLS = 1u << 16;

void RunCountedGridBuild(const CountedGridBuild& b, pf::WorkerPool& pool);

}  // namespace shaders
