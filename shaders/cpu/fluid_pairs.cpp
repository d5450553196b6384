/*
 * Builds the neighbour lists of a particle group as 16-bit slots and decides when an earlier list
 * can be used again. PairListOf hands out the group's record; if SameGroup and then
 * SameBandPositions find its stamped inputs unchanged, the list still holds. Otherwise the
 * function from BuildPairList writes one list per particle, FinishBlock pads and interleaves up to
 * eight of them, and StampPairList records the inputs. SameBandPositions relies on the stored band
 * size, so SameGroup has to pass first.
 */
#include "shaders/cpu/fluid_pairs.h"

#include <algorithm>
#include <atomic>

namespace shaders::fluid_kernels {

constinit const LaneCompress kLaneCompress{};

namespace {

// 1024 groups of 256: a million particles, far beyond any count the app offers.
constexpr uint32_t kMaxGroups = 1024;
std::atomic<PairList*> g_lists[kMaxGroups];

// Stricter than ==: 0 and -0 differ, while a NaN with the same bits matches. A reused list thus
// stems from exactly the same input bits.
bool SameBits(const void* a, const void* b, size_t bytes) {
    return std::memcmp(a, b, bytes) == 0;
}

// flatten: the AVX2 lane append may only be inlined into the AVX2 form.
__attribute__((flatten)) uint32_t BuildPairListBase(uint16_t* list, float xi, float yi, const float* x,
                                                    const float* y, const Ranges& rg, float h2) {
    return BuildPairListBody<AppendLanesBase>(list, xi, yi, x, y, rg, h2);
}
SIMD_V3 __attribute__((flatten)) uint32_t BuildPairListV3(uint16_t* list, float xi, float yi, const float* x,
                                                          const float* y, const Ranges& rg, float h2) {
    return BuildPairListBody<AppendLanesV3>(list, xi, yi, x, y, rg, h2);
}

typedef uint16_t u16x8 __attribute__((vector_size(16)));

// out[k] = lane k of rows[0..7], for the 8 x 8 tile of 16-bit entries rows[l][0..7].
void Transpose8(const uint16_t* const* rows, uint16_t* out) {
    u16x8 r[8], t[8], u[8];
    for (int l = 0; l < 8; ++l) std::memcpy(&r[l], rows[l], sizeof r[l]);
    for (int l = 0; l < 8; l += 2) {
        t[l] = __builtin_shufflevector(r[l], r[l + 1], 0, 8, 1, 9, 2, 10, 3, 11);
        t[l + 1] = __builtin_shufflevector(r[l], r[l + 1], 4, 12, 5, 13, 6, 14, 7, 15);
    }
    // With rows a to h, u[0] becomes a0 b0 c0 d0 a1 b1 c1 d1: u[k] holds entries 2k and 2k + 1 of
    // rows a to d, u[k + 4] those of e to h.
    for (int l = 0; l < 8; l += 4)
        for (int h = 0; h < 2; ++h) {
            u[l + 2 * h] = __builtin_shufflevector(t[l + h], t[l + h + 2], 0, 1, 8, 9, 2, 3, 10, 11);
            u[l + 2 * h + 1] = __builtin_shufflevector(t[l + h], t[l + h + 2], 4, 5, 12, 13, 6, 7, 14, 15);
        }
    // Joining the halves gives whole columns: k = 1 writes entry 2 of all eight rows at out + 16
    // and entry 3 at out + 24.
    for (int k = 0; k < 4; ++k) {
        const u16x8 lo = __builtin_shufflevector(u[k], u[k + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        const u16x8 hi = __builtin_shufflevector(u[k], u[k + 4], 4, 5, 6, 7, 12, 13, 14, 15);
        std::memcpy(out + 8 * (2 * k), &lo, sizeof lo);
        std::memcpy(out + 8 * (2 * k + 1), &hi, sizeof hi);
    }
}

}  // namespace

// One uncleared buffer per thread, allocated on its first call. Later calls return the same
// memory, so a thread can fill only one block at a time.
uint16_t* BlockScratch() {
    thread_local std::unique_ptr<uint16_t[]> scratch(new uint16_t[kLanes * kScratchStride]);
    return scratch.get();
}

namespace {

uint32_t Longest(const uint32_t* counts, uint32_t lanes) {
    uint32_t len = 0;
    for (uint32_t l = 0; l < lanes; ++l) len = std::max(len, counts[l]);
    return len;
}

// Entry k of lane l ends up at out[8 * k + l]. out needs room for the longest count rounded up to
// a multiple of 8, times 8; the return value is that count before rounding.
uint32_t FinishBlockBase(uint16_t* scratch, uint32_t stride, const uint32_t* counts, uint32_t lanes,
                         uint16_t padSlot, uint16_t* out) {
    const uint32_t len = Longest(counts, lanes);
    const uint32_t rounded = (len + kLanes - 1) / kLanes * kLanes;
    const uint16_t* rows[kLanes];
    u16x8 pad;
    for (int k = 0; k < kLanes; ++k) pad[k] = padSlot;
    for (uint32_t l = 0; l < uint32_t(kLanes); ++l) {
        uint16_t* lane = scratch + l * stride;
        // Padding is written eight entries at a time from the end of the list: count 5 with
        // rounded 16 fills 5 to 12 and 13 to 20. A lane therefore needs room for up to 7 entries
        // past rounded, or it would overwrite the next. Unused lanes become all padding.
        for (uint32_t k = l < lanes ? counts[l] : 0; k < rounded; k += kLanes)
            std::memcpy(lane + k, &pad, sizeof pad);
        rows[l] = lane;
    }
    for (uint32_t k = 0; k < rounded; k += kLanes) {
        const uint16_t* tile[kLanes];
        for (int l = 0; l < kLanes; ++l) tile[l] = rows[l] + k;
        Transpose8(tile, out + kLanes * k);
    }
    return len;
}

#ifdef PAIRS_V3_INTRINSICS
// Lanes l and l + 4 share a vector. The padding is blended in as the tiles are read, not
// written ahead: a 16-byte load over a fresh narrower store cannot take its data from the store
// and waits for it to reach the cache.
SIMD_V3 uint32_t FinishBlockV3(uint16_t* scratch, uint32_t stride, const uint32_t* counts, uint32_t lanes,
                               uint16_t padSlot, uint16_t* out) {
    const uint32_t len = Longest(counts, lanes);
    // The comparison with index is signed and 16 bits wide, so a count has to stay below 32768.
    auto countOf = [&](uint32_t l) { return int16_t(l < lanes ? counts[l] : 0); };
    __m256i kept[4];
    for (uint32_t l = 0; l < 4; ++l)
        kept[l] = _mm256_setr_m128i(_mm_set1_epi16(countOf(l)), _mm_set1_epi16(countOf(l + 4)));
    const __m256i pad = _mm256_set1_epi16(int16_t(padSlot)), step = _mm256_set1_epi16(kLanes);
    __m256i index = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7);
    for (uint32_t k = 0; k < len;
         k += kLanes, out += kLanes * kLanes, index = _mm256_add_epi16(index, step)) {
        __m256i r[4];
        for (uint32_t l = 0; l < 4; ++l) {
            const uint16_t* lo = scratch + l * stride + k;
            const __m256i v = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(lo + 4 * stride),
                                                  reinterpret_cast<const __m128i*>(lo));
            // Keeps the entries whose index is below the lane's count. For count 13 the second
            // round has indices 8 to 15: five are kept and three become padSlot, whatever the
            // scratch held there.
            r[l] = _mm256_blendv_epi8(pad, v, _mm256_cmpgt_epi16(kept[l], index));
        }
        const __m256i t0 = _mm256_unpacklo_epi16(r[0], r[1]), t1 = _mm256_unpackhi_epi16(r[0], r[1]);
        const __m256i t2 = _mm256_unpacklo_epi16(r[2], r[3]), t3 = _mm256_unpackhi_epi16(r[2], r[3]);
        // Each 128-bit half now holds two entries of four lanes; the permute joins the halves.
        const __m256i cols[4] = {_mm256_unpacklo_epi32(t0, t2), _mm256_unpackhi_epi32(t0, t2),
                                 _mm256_unpacklo_epi32(t1, t3), _mm256_unpackhi_epi32(t1, t3)};
        // 0xD8 orders the 64-bit quarters 0, 2, 1, 3: entry 2c of lanes 0 to 3, then of lanes 4 to
        // 7, then entry 2c + 1 likewise.
        for (int c = 0; c < 4; ++c)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16 * c),
                                _mm256_permute4x64_epi64(cols[c], 0xD8));
    }
    return len;
}
#endif

}  // namespace

uint32_t FinishBlock(uint16_t* scratch, uint32_t stride, const uint32_t* counts, uint32_t lanes,
                     uint16_t padSlot, uint16_t* out) {
#ifdef PAIRS_V3_INTRINSICS
    if (UsesV3Simd()) return FinishBlockV3(scratch, stride, counts, lanes, padSlot, out);
#endif
    return FinishBlockBase(scratch, stride, counts, lanes, padSlot, out);
}

BuildPairListFn BuildPairList() {
    return UsesV3Simd() ? &BuildPairListV3 : &BuildPairListBase;
}

// Growing drops the old entries and invalidates earlier pointers; the extra quarter (1000 gives
// 1250) spares a new allocation at each small increase.
uint16_t* PairList::Reserve(uint32_t need) {
    if (need > capacity) {
        const uint32_t grown = need + need / 4;
        slots.reset(new uint16_t[grown]);  // not value-initialised: every entry read is written first
        capacity = grown;
    }
    return slots.get();
}

PairList* PairListOf(uint32_t group) {
    if (group >= kMaxGroups) return nullptr;
    PairList* p = g_lists[group].load(std::memory_order_acquire);
    if (p) return p;
    auto fresh = std::make_unique<PairList>();
    // p is null here. If another worker stored its list first, the exchange fails and puts that
    // pointer in p, and fresh deletes the spare; release() gives up ownership only once the table
    // holds the pointer.
    if (g_lists[group].compare_exchange_strong(p, fresh.get(), std::memory_order_acq_rel))
        return fresh.release();
    return p;  // another worker made it first
}

// Plain writes without locking, so no other thread may use pl meanwhile. valid comes last, after
// everything SameGroup compares.
void StampPairList(PairList& pl, const PairInputs& in) {
    const Step& s = in.s;
    pl.begin = in.begin;
    pl.end = in.end;
    pl.n = in.n;
    pl.h2 = s.h2;
    pl.grid[0] = s.gridStart.x;
    pl.grid[1] = s.gridStart.y;
    pl.grid[2] = s.cellRev;
    pl.dimX = s.dimX;
    pl.dimY = s.dimY;
    pl.band = in.band;
    pl.runs = in.runs;
    for (uint32_t r = 0; r < in.runs; ++r) {
        const uint32_t k = in.runFirst[r];
        const float x = in.ownXY[2 * k], y = in.ownXY[2 * k + 1];
        // As Neighbourhoods finds it.
        pl.runCell[r] = uint32_t(CellCoord(y, s.gridStart.y, s.cellRev, s.dimY) * s.dimX +
                                 CellCoord(x, s.gridStart.x, s.cellRev, s.dimX));
        pl.runNb[r] = in.nbs[k];
    }
    std::memcpy(pl.ownXY, in.ownXY, 2 * (in.end - in.begin) * sizeof *in.ownXY);
    std::memcpy(pl.x, in.x, in.band.size * sizeof *in.x);
    std::memcpy(pl.y, in.y, in.band.size * sizeof *in.y);
    pl.valid = true;
}

bool SameGroup(const PairList& pl, const GroupNow& g) {
    const Step& s = g.s;
    const float grid[3] = {s.gridStart.x, s.gridStart.y, s.cellRev};
    if (!pl.valid || !pl.band.ok || pl.begin != g.begin || pl.end != g.end || pl.n != g.n ||
        !SameBits(&pl.h2, &s.h2, sizeof s.h2) || !SameBits(pl.grid, grid, sizeof grid) || pl.dimX != s.dimX ||
        pl.dimY != s.dimY || !SameBits(pl.ownXY, g.ownXY, 2 * (g.end - g.begin) * sizeof *g.ownXY))
        return false;
    // Same positions on the same grid: the same cells, runs and rows. Left: each cell's
    // neighbourhood ranges.
    const auto* around = g.ctx.buffers[0].as<const AroundRange>();
    // Particles outside the group can change cells and shift these ranges although the group's own
    // stand still, so they are looked up afresh from the stored cells.
    for (uint32_t r = 0; r < pl.runs; ++r) {
        const Neighbourhood nb = NeighbourhoodOf(around, g.ctx.buffers[0].count, pl.runCell[r], g.n);
        if (!SameBits(&nb, &pl.runNb[r], sizeof nb)) return false;
    }
    return true;
}

// Covers what SameGroup leaves open: a neighbour that moved within its cell changes no range but
// may cross the radius.
bool SameBandPositions(const PairList& pl, const float* x, const float* y) {
    return SameBits(pl.x, x, pl.band.size * sizeof *x) && SameBits(pl.y, y, pl.band.size * sizeof *y);
}

}  // namespace shaders::fluid_kernels
