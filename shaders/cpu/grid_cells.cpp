/*
 * Turns particle positions into grid cell indices, and optionally rows, in blocks of eight with a
 * scalar tail. CellsOf picks a build by what the CPU supports; both run the same templated body
 * and differ only in how positions are loaded. No state is kept between calls, so separate ranges
 * can be filled from different threads.
 */
#include "shaders/cpu/grid_cells.h"

#include "shaders/cpu/fluid_lanes.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace shaders {

namespace {

using fluid_kernels::f32x8;
using fluid_kernels::i32x8;
using fluid_kernels::kLanes;
using fluid_kernels::Splat;

// CellCoord of eight positions.
LANES_INLINE i32x8 Coords(f32x8 p, f32x8 start, f32x8 cellRev, f32x8 hi) {
    const f32x8 zero = {};
    // The clamps come before the conversion because a float too large for an int has no usable
    // integer value. With hi = 9, a scaled 12.7 becomes 9 and -0.4 becomes 0.
    f32x8 f = (p + start) * cellRev;
    f = f > zero ? f : zero;  // NaN compares false and lands on 0
    f = f < hi ? f : hi;
    return __builtin_convertvector(f, i32x8);
}

// Positions of eight records, lane by lane. The generic form: GCC fills the lanes through the
// stack, which the AVX2 form avoids.
struct PositionsBase {
    static LANES_INLINE void Load(const PtclDataStruct* p, f32x8& x, f32x8& y) {
        for (int l = 0; l < kLanes; ++l) {
            x[l] = p[l].pos.x;
            y[l] = p[l].pos.y;
        }
    }
};
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
struct PositionsV3 {
    static SIMD_V3 inline void Load(const PtclDataStruct* p, f32x8& x, f32x8& y) {  // inlined by flatten
        auto two = [p](int l) {  // x, y of records l and l + 1
            const __m128 lo = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(&p[l].pos)));
            return _mm_loadh_pi(lo, reinterpret_cast<const __m64*>(&p[l + 1].pos));
        };
        // The shuffles below work within each 128-bit half, so records 0 to 3 must sit in the low
        // halves and 4 to 7 in the high ones; the lanes then come out in record order.
        const __m256 a = _mm256_setr_m128(two(0), two(4)), b = _mm256_setr_m128(two(2), two(6));
        x = f32x8(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        y = f32x8(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    }
};
#else
using PositionsV3 = PositionsBase;
#endif

template <class Positions>
LANES_INLINE void CellsOfBody(const PtclDataStruct* ptcl, uint32_t count, const CellGrid& g, uint32_t* cells,
                              int32_t* rows) {
    const f32x8 sx = Splat(g.start.x), sy = Splat(g.start.y), rev = Splat(g.cellRev);
    const f32x8 hx = Splat(float(g.dimX - 1)), hy = Splat(float(g.dimY - 1));
    const i32x8 dimX = i32x8{} + g.dimX;
    uint32_t k = 0;
    for (; k + kLanes <= count; k += kLanes) {
        f32x8 x, y;
        Positions::Load(ptcl + k, x, y);
        const i32x8 cy = Coords(y, sy, rev, hy);
        // Row-major index: with dimX = 10, row 2 and column 3 give cell 23.
        const i32x8 cell = cy * dimX + Coords(x, sx, rev, hx);
        // Copied bytewise, as cells + k need not be aligned for a vector.
        std::memcpy(cells + k, &cell, sizeof cell);
        if (rows) std::memcpy(rows + k, &cy, sizeof cy);
    }
    // The last count % 8 particles: for a count of 19, indices 16 to 18.
    for (; k < count; ++k) {
        cells[k] = CellOf(ptcl[k].pos, g.start, g.cellRev, g.dimX, g.dimY);
        if (rows) rows[k] = CellCoord(ptcl[k].pos.y, g.start.y, g.cellRev, g.dimY);
    }
}

void CellsOfBase(const PtclDataStruct* ptcl, uint32_t count, const CellGrid& g, uint32_t* cells,
                 int32_t* rows) {
    CellsOfBody<PositionsBase>(ptcl, count, g, cells, rows);
}
// Call only after UsesV3Simd() holds. Flatten inlines the shared body here, so it is compiled for
// this function's instruction set.
SIMD_V3 __attribute__((flatten)) void CellsOfV3(const PtclDataStruct* ptcl, uint32_t count, const CellGrid& g,
                                                uint32_t* cells, int32_t* rows) {
    CellsOfBody<PositionsV3>(ptcl, count, g, cells, rows);
}

}  // namespace

void CellsOf(const PtclDataStruct* ptcl, uint32_t count, const CellGrid& g, uint32_t* cells, int32_t* rows) {
    if (UsesV3Simd())
        CellsOfV3(ptcl, count, g, cells, rows);
    else
        CellsOfBase(ptcl, count, g, cells, rows);
}

}  // namespace shaders
