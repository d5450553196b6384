#pragma once
// The particles a group's pair loops see: each particle's 3 x 3 cell neighbourhood, and one
// structure-of-arrays copy of what the whole group needs.
#include "fluid/ptcl_data.h"
#include "platform/compute/cpu/cpu_kernel.h"
#include "shaders/cpu/fluid_kernels.h"
#include "shaders/cpu/grid_layout.h"

#include <cstdint>

namespace shaders::fluid_kernels {

// The neighbourhood of a cell, clipped to the particles that exist.
struct Neighbourhood {
    CellRange rows[3];
    uint32_t total;
};

Neighbourhood NeighbourhoodOf(const AroundRange* around, uint32_t aroundCount, uint32_t cell, uint32_t n);

// The neighbourhood and grid row of every particle of a group. Particles are in cell order, so
// most share their cell with the one before: a cell's neighbourhood is looked up once per run.
// runFirst receives the group-relative index of each run's first particle; returns the number
// of runs.
uint32_t Neighbourhoods(const pf::CpuKernelContext& ctx, const Step& s, const PtclDataStruct* ptcl,
                        uint32_t begin, uint32_t end, uint32_t n, Neighbourhood* nbs, int32_t* rows,
                        uint32_t* runFirst);

// Up to three index ranges into structure-of-arrays copies of particles.
struct Ranges {
    uint32_t first[3];
    uint32_t end[3];
};

// A group works on a copy of the particles its neighbourhoods cover: for each grid row they
// touch, the one contiguous segment of that row (in cell order) between the leftmost and the
// rightmost cell needed, copied once per group into structure-of-arrays. When that does not
// fit (crowded fluid, or particles not in cell order) each particle's neighbourhood is
// streamed through the same arrays in chunks instead.
constexpr uint32_t kBand = 4096;
constexpr int kMaxRows = 16;

struct Segment {
    uint32_t first, end, at;  // particles [first, end) copied to [at, at + end - first)
};

struct Band {
    Segment seg[kMaxRows];
    int rows = 0;
    int32_t row0 = 0;
    uint32_t size = 0;
    bool ok = false;
};

// Built from the first particle of each run of one cell (its neighbours are the run's).
Band BandOf(const Neighbourhood* nbs, const int32_t* cellRow, const uint32_t* runFirst, uint32_t runs);

// Calls copy(first, at, count) for each segment: particles [first, first + count) go to band slots
// [at, at + count). Whole segments, so each pass can move its fields several particles at a time.
template <class F>
void CopyBand(const Band& b, F&& copy) {
    for (int r = 0; r < b.rows; ++r) copy(b.seg[r].first, b.seg[r].at, b.seg[r].end - b.seg[r].first);
}

// The positions of particles [begin, end) as x, y pairs: what both pair passes compare their
// neighbour lists by.
void OwnPositions(const PtclDataStruct* ptcl, uint32_t begin, uint32_t end, float* xy);

// Inline: the pair loops call it once a particle.
inline Ranges RangesIn(const Neighbourhood& nb, const Band& b, int32_t cellRow) {
    Ranges r;
    for (int k = 0; k < 3; ++k) {
        const CellRange& rg = nb.rows[k];
        if (rg.end <= rg.first) {
            r.first[k] = r.end[k] = 0;
            continue;
        }
        const Segment& sg = b.seg[cellRow - 1 + k - b.row0];
        r.first[k] = sg.at + (rg.first - sg.first);
        r.end[k] = sg.at + (rg.end - sg.first);
    }
    return r;
}

// Calls f(j, slot) for candidates [skip, skip + kBand) of the neighbourhood; returns how many.
template <class F>
uint32_t ForChunk(const Neighbourhood& nb, uint32_t skip, F&& f) {
    uint32_t slot = 0;
    for (const CellRange& rg : nb.rows) {
        uint32_t len = rg.end - rg.first;
        if (skip >= len) {
            skip -= len;
            continue;
        }
        for (uint32_t j = rg.first + skip; j < rg.end && slot < kBand; ++j) f(j, slot++);
        skip = 0;
        if (slot == kBand) break;
    }
    return slot;
}

}  // namespace shaders::fluid_kernels
