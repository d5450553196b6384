#pragma once
// Per-particle neighbour lists, built once per sub-step by DensityCS and reused by ForceCS.
//
// Each particle scans about three times as many candidates (its 3 x 3 cells) as it has real
// neighbours. The density pass already tests every candidate's distance, so it also writes the
// band slots (fluid_band.h) of the candidates within h, itself and exact overlaps excluded; the
// force pass then runs its costly body on real neighbours only.
//
// Ownership and safety: the lists of group g live in PairListOf(g), memory the solver program's
// kernels share (dispatches of a program are issued from one thread, and the groups of a
// dispatch own disjoint entries). A list is a pure function of what it was built from: the
// group's particle range, its neighbourhoods and band, h and the positions in the band. The
// neighbourhoods and band are in turn a function of the group's own positions, the grid's
// constants and the grid's neighbourhood ranges of the group's cells. The force pass compares
// all of those, bit for bit, with what it sees (SameGroup, then SameBandPositions) and builds
// the lists itself when anything differs (other buffers, moved particles, another fluid in
// between). Both ways give the same lists, so the result never depends on which way was taken.
#include "shaders/cpu/fluid_band.h"
#include "shaders/cpu/fluid_lanes.h"

#include <cstdint>
#include <cstring>
#include <memory>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#define PAIRS_V3_INTRINSICS 1
#endif

namespace shaders::fluid_kernels {

constexpr float kOverlapEps = 1.0e-12f;  // r^2 at or below this has no direction: not a neighbour

// The force pass sums eight particles at once, one per lane, each lane walking its own list. A
// block of eight particles keeps its lists interleaved, entry k of lane l at 8k + l, so that one
// pass of the force loop reads eight neighbours from 16 contiguous bytes; the shorter lists are
// padded to the longest with the slot right after the band (band.size), which every pass fills
// with a record that adds exactly zero.
constexpr uint32_t kBlocks = kGroup / kLanes;

struct PairList {
    // Block b holds particles begin + 8b ... ; its lists are slots[at[b] ...], len[b] entries a lane.
    uint32_t at[kBlocks] = {}, len[kBlocks] = {};
    std::unique_ptr<uint16_t[]> slots;
    uint32_t capacity = 0;

    // What the lists were built from: the grid's constants, the group's own positions and, per
    // run of particles of one cell (fluid_band.h), the cell and its neighbourhood; the band
    // that follows from those, and its positions.
    bool valid = false;
    uint32_t begin = 0, end = 0, n = 0;
    float h2 = 0.f;
    float grid[3] = {};  // gridStart x, y and cellRev
    int32_t dimX = 0, dimY = 0;
    Band band;
    uint32_t runs = 0;
    uint32_t runCell[kGroup];
    Neighbourhood runNb[kGroup];
    float ownXY[2 * kGroup];
    float x[kBand], y[kBand];

    uint16_t* Reserve(uint32_t entries);
};

// Lists are built lane by lane, `stride` entries apart, in scratch memory of the calling worker
// (8 lanes of kBand + 2 chunks), then interleaved.
constexpr uint32_t kScratchStride = kBand + 2 * kLanes;  // the largest BlockStride
uint16_t* BlockScratch();

// Room per lane for the lists of particles [k0, k0 + lanes) of a group: each list may overrun
// its length by one chunk while it is built, and by two while it is padded.
inline uint32_t BlockStride(const Neighbourhood* nbs, uint32_t k0, uint32_t lanes) {
    uint32_t most = 0;
    for (uint32_t l = 0; l < lanes; ++l) most = nbs[k0 + l].total > most ? nbs[k0 + l].total : most;
    return most + 2 * kLanes;
}

// Entries the interleaved lists of a block take at most, for BlockStride `stride`.
constexpr uint32_t BlockRoom(uint32_t stride) {
    return kLanes * ((stride + kLanes - 1) / kLanes * kLanes);
}

// Interleaves the lanes of a block built in `scratch` into out, each padded to the longest
// list (those past `lanes` are all padding); returns the length of the longest list. What a lane
// of scratch holds past its count may be overwritten.
uint32_t FinishBlock(uint16_t* scratch, uint32_t stride, const uint32_t* counts, uint32_t lanes,
                     uint16_t padSlot, uint16_t* out);

// nullptr for groups beyond what the store keeps (the caller then works without one).
PairList* PairListOf(uint32_t group);

// What a group's lists are built from: the dispatch's constants s, its particles [begin, end)
// of n and their positions ownXY (x, y pairs), its band with the positions x, y of the band's
// slots, and its runs (runFirst, and the neighbourhood nbs of each particle).
struct PairInputs {
    const Step& s;
    uint32_t begin, end, n;
    const Band& band;
    const Neighbourhood* nbs;
    const uint32_t* runFirst;
    uint32_t runs;
    const float* x;
    const float* y;
    const float* ownXY;
};

void StampPairList(PairList& pl, const PairInputs& in);

// A group as the force pass sees it, before it has looked at its neighbourhoods.
struct GroupNow {
    const pf::CpuKernelContext& ctx;  // the grid's neighbourhood ranges are buffer 0
    const Step& s;
    uint32_t begin, end, n;
    const float* ownXY;
};

// True when pl was built from this group's particles as they are now, on the same grid: the
// neighbourhoods, rows and band the group would find now are pl's (pl.band).
bool SameGroup(const PairList& pl, const GroupNow& g);

// True when the positions x, y of pl.band's slots are those pl's lists were built from: with
// SameGroup, pl's lists are exactly the ones this group would build now.
bool SameBandPositions(const PairList& pl, const float* x, const float* y);

// Shuffle controls that move the 16-bit lanes named by an 8-bit mask to the front, in order.
struct LaneCompress {
    alignas(16) uint8_t control[256][16];
    constexpr LaneCompress() : control{} {
        for (int m = 0; m < 256; ++m) {
            int k = 0;
            for (int lane = 0; lane < 8; ++lane)
                if (m & (1 << lane)) {
                    control[m][2 * k] = uint8_t(2 * lane);
                    control[m][2 * k + 1] = uint8_t(2 * lane + 1);
                    ++k;
                }
            for (; k < 8; ++k) control[m][2 * k] = control[m][2 * k + 1] = 0x80;
        }
    }
};
extern const LaneCompress kLaneCompress;

// Appends the slots c + k of the lanes k where `mask` is set to out; returns how many. Writes
// up to 8 entries whatever the count.
struct AppendLanesBase {
    static LANES_INLINE uint32_t Run(uint16_t* out, i32x8 mask, int32_t c) {
        uint32_t bits = Bits8(mask), m = 0;
        while (bits) {
            out[m++] = uint16_t(c + __builtin_ctz(bits));
            bits &= bits - 1;
        }
        return m;
    }
};
#ifdef PAIRS_V3_INTRINSICS
struct AppendLanesV3 {
    static SIMD_V3 inline uint32_t Run(uint16_t* out, i32x8 mask, int32_t c) {  // inlined by flatten
        const uint32_t bits = uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(__m256i(mask))));
        const __m128i slots =
            _mm_add_epi16(_mm_set1_epi16(int16_t(c)), _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7));
        const __m128i ctl = _mm_load_si128(reinterpret_cast<const __m128i*>(kLaneCompress.control[bits]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(slots, ctl));
        return uint32_t(__builtin_popcount(bits));
    }
};
#else
using AppendLanesV3 = AppendLanesBase;
#endif

// The test every list entry passed: within h and not on top of particle i. The same expression
// as the density sum's, so that the density pass can build lists as it sums.
LANES_INLINE i32x8 NeighbourLanes(f32x8 r2, f32x8 w, int32_t c, int32_t end) {
    const f32x8 zero = {}, eps = Splat(kOverlapEps);
    return ((kIota + c) < end) & (w > zero) & (r2 > eps);
}

// The list of one particle over band arrays x, y: the same entries, in the same order, as the
// density pass writes.
template <class Append>
LANES_INLINE uint32_t BuildPairListBody(uint16_t* __restrict list, float xi, float yi,
                                        const float* __restrict x, const float* __restrict y,
                                        const Ranges& rg, float h2) {
    const f32x8 xv = Splat(xi), yv = Splat(yi), hh = Splat(h2);
    uint32_t m = 0;
    for (int r = 0; r < 3; ++r) {
        const int32_t end = int32_t(rg.end[r]);
        for (int32_t c = int32_t(rg.first[r]); c < end; c += kLanes) {
            const f32x8 dx = xv - Load(x + c), dy = yv - Load(y + c);
            const f32x8 r2 = dx * dx + dy * dy;
            m += Append::Run(list + m, NeighbourLanes(r2, hh - r2, c, end), c);
        }
    }
    return m;
}
using BuildPairListFn = uint32_t (*)(uint16_t*, float, float, const float*, const float*, const Ranges&,
                                     float);
BuildPairListFn BuildPairList();  // the form of the current dispatch

}  // namespace shaders::fluid_kernels
