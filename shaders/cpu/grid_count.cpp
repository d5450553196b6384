#include "shaders/cpu/grid_count.h"

#include "shaders/cpu/fluid_lanes.h"
#include "shaders/cpu/grid_cells.h"
#include "shaders/cpu/sort_network.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace shaders {

namespace {

// Per cell, what placing its particles needs, in one line: its first sorted position, and how
// many particles of the upper half sort before its first one, and of the lower half up to its
// last (within a cell the lower half's particles come first, their positions being smaller).
struct CellPlace {
    uint32_t start;
    uint32_t upperBefore;
    uint32_t lowerUpTo;
    uint32_t unused;  // a cell in 16 bytes
};

struct Workspace {
    std::vector<uint32_t> cellOf;  // per particle
    // Per chunk and cell: the count, then where the chunk's particles of the cell end.
    std::vector<uint32_t> counts;
    std::vector<CellPlace> places;  // per cell, and one past the last
};

struct Build {
    const CountedGridBuild& b;
    Workspace& w;
    uint32_t chunks, cells, rows;
    uint32_t cellEnd;  // cells whose ranges are written: those of the larger range buffer
    bool alone;        // one thread does all

    uint32_t chunkBegin(uint32_t t) const { return uint32_t(uint64_t(b.n) * t / chunks); }
    uint32_t* countsOf(uint32_t t) const { return w.counts.data() + size_t(t) * cells; }
};

void CountChunk(const Build& k, uint32_t t) {
    const CountedGridBuild& b = k.b;
    uint32_t* count = k.countsOf(t);
    std::fill(count, count + k.cells, 0u);
    const uint32_t begin = k.chunkBegin(t), end = k.chunkBegin(t + 1);
    uint32_t* const cellOf = k.w.cellOf.data();
    CellsOf(b.src + begin, end - begin, {b.start, b.cellRev, b.dimX, b.dimY}, cellOf + begin, nullptr);
    for (uint32_t i = begin; i < end; ++i) ++count[cellOf[i]];
}

// Turns the chunks' counts into where each chunk's particles of every cell end, counted from the
// cell's first place, and the cells' counts into their places: one walk over the cells, on the
// dispatching thread between the two passes.
void PlaceCells(const Build& k) {
    // Copies: the stores below could otherwise be the build's own fields, reloaded every step.
    const uint32_t cells = k.cells, chunks = k.chunks;
    uint32_t* const counts = k.w.counts.data();
    CellPlace* const places = k.w.places.data();
    auto sumChunks = [=](uint32_t c, uint32_t from, uint32_t to, uint32_t inCell) {
        for (uint32_t t = from; t < to; ++t) {
            uint32_t& count = counts[size_t(t) * cells + c];
            inCell += count;
            count = inCell;
        }
        return inCell;
    };
    uint32_t at = 0, upper = 0, lower = 0;
    if (chunks == 2) {  // one or two threads: a chunk a half, and no loops over the chunks
        const uint32_t* const lows = counts;
        uint32_t* const highs = counts + cells;
        for (uint32_t c = 0; c < cells; ++c) {
            const uint32_t low = lows[c], inCell = low + highs[c];
            highs[c] = inCell;
            lower += low;
            places[c] = {at, upper, lower, 0};
            upper += inCell - low;
            at += inCell;
        }
        places[cells] = {at, upper, lower, 0};
        return;
    }
    for (uint32_t c = 0; c < cells; ++c) {
        const uint32_t low = sumChunks(c, 0, chunks / 2, 0);
        const uint32_t inCell = sumChunks(c, chunks / 2, chunks, low);
        lower += low;
        places[c] = {at, upper, lower, 0};
        upper += inCell - low;
        at += inCell;
    }
    places[cells] = {at, upper, lower, 0};
}

// Every particle of chunk t to its sorted position: the entry, the scratch's copy of it and the
// particle record with its cell. Back to front, so the first records read are the ones the
// count read last, still in this core's cache. (Placing a run of equal cells at a time paid only
// where cells hold many particles: at a few a cell its branch missed too often.)
// A record to its place, with its cell.
struct MoveRecordBase {
    static LANES_INLINE void Run(PtclDataStruct& to, const PtclDataStruct& from, uint32_t cell) {
        to = from;
        to.cellIdx = int32_t(cell);
    }
};
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// GCC moves a record in five 16-byte moves even for AVX2, and stores the cell on top.
struct MoveRecordV3 {
    static SIMD_V3 inline void Run(PtclDataStruct& to, const PtclDataStruct& from, uint32_t cell) {
        static_assert(sizeof(PtclDataStruct) == 72 && offsetof(PtclDataStruct, cellIdx) == 4);
        const auto* in = reinterpret_cast<const std::byte*>(&from);
        auto* out = reinterpret_cast<std::byte*>(&to);
        const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        const __m256i body = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32));
        const __m128i tail = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + 64));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                            _mm256_blend_epi32(head, _mm256_set1_epi32(int32_t(cell)), 0x02));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), body);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 64), tail);
    }
};
#else
using MoveRecordV3 = MoveRecordBase;
#endif

template <bool Upper, class MoveRecord>
LANES_INLINE void PlaceChunkBody(const Build& k, uint32_t t) {
    const CountedGridBuild& b = k.b;
    uint32_t* next = k.countsOf(t);
    const uint32_t* cellOf = k.w.cellOf.data();
    const CellPlace* places = k.w.places.data();
    for (uint32_t i = k.chunkBegin(t + 1), begin = k.chunkBegin(t); i-- > begin;) {
        const uint32_t c = cellOf[i];
        const CellPlace& p = places[c];
        const uint32_t at = p.start + --next[c];
        const GridEntry e{c, i};
        b.grid[at] = e;
        if constexpr (Upper)
            b.scratch[ScratchSlotOfUpper(k.rows, at - p.lowerUpTo, p.lowerUpTo)] = e;
        else
            b.scratch[ScratchSlotOfLower(k.rows, at - p.upperBefore, p.upperBefore)] = e;
        MoveRecord::Run(b.dst[at], b.src[i], c);
    }
}

template <bool Upper>
__attribute__((flatten)) void PlaceChunkBase(const Build& k, uint32_t t) {
    PlaceChunkBody<Upper, MoveRecordBase>(k, t);
}
template <bool Upper>
SIMD_V3 __attribute__((flatten)) void PlaceChunkV3(const Build& k, uint32_t t) {
    PlaceChunkBody<Upper, MoveRecordV3>(k, t);
}
template <bool Upper>
void PlaceChunk(const Build& k, uint32_t t) {
    if (UsesV3Simd())
        PlaceChunkV3<Upper>(k, t);
    else
        PlaceChunkBase<Upper>(k, t);
}

// The ranges of cells [begin, end): each cell's own, empty where it has none (and past the
// grid), and the three rows of its neighbourhood, each the stretch from its first cell's start
// to the start after its last cell.
void WriteCells(const Build& k, uint32_t begin, uint32_t end) {
    const CountedGridBuild& b = k.b;
    const CellPlace* places = k.w.places.data();
    auto stretch = [places](uint32_t first, uint32_t last) {
        const uint32_t from = places[first].start, to = places[last + 1].start;
        return to > from ? CellRange{from, to} : CellRange{0, 0};
    };
    // Copies, as in PlaceCells.
    const uint32_t cells = k.cells, dimX = uint32_t(b.dimX), dimY = uint32_t(b.dimY);
    CellRange* const range = b.range;
    AroundRange* const around = b.around;
    for (uint32_t c = begin, last = std::min(end, b.rangeCount); c < last; ++c)
        range[c] = c < cells ? stretch(c, c) : CellRange{0, 0};
    uint32_t cx = begin % dimX, cy = begin / dimX;
    for (uint32_t c = begin, last = std::min(end, b.aroundCount); c < last; ++c) {
        AroundRange out{};
        if (c < cells) {
            const uint32_t x0 = cx > 0 ? cx - 1 : 0, x1 = cx + 1 < dimX ? cx + 1 : cx;
            for (uint32_t r = 0; r < 3; ++r) {
                const uint32_t y = cy + r - 1;  // wraps below row 0
                if (y < dimY) out.rows[r] = stretch(y * dimX + x0, y * dimX + x1);
            }
        }
        around[c] = out;
        if (++cx == dimX) cx = 0, ++cy;
    }
}

void CountItems(void* user, uint32_t begin, uint32_t end) {
    const Build& k = *static_cast<const Build*>(user);
    for (uint32_t t = begin; t < end; ++t) CountChunk(k, t);
}

// Item u places one chunk and writes a share of the cells. A thread places the chunks it counted
// (the pool splits the same number of items the same way); alone, it places the last counted
// first.
void PlaceItems(void* user, uint32_t begin, uint32_t end) {
    const Build& k = *static_cast<const Build*>(user);
    for (uint32_t u = begin; u < end; ++u) {
        const uint32_t t = k.alone ? k.chunks - 1 - u : u;
        if (t < k.chunks / 2)
            PlaceChunk<false>(k, t);
        else
            PlaceChunk<true>(k, t);
        WriteCells(k, k.cellEnd * t / k.chunks, k.cellEnd * (t + 1) / k.chunks);
    }
}

}  // namespace

void RunCountedGridBuild(const CountedGridBuild& b, pf::WorkerPool& pool) {
    thread_local Workspace w;  // kept, so a frame allocates nothing
    const uint32_t cells = uint32_t(b.dimX) * uint32_t(b.dimY);
    // A chunk a thread, as even a count as the halves need: the walk between the passes costs a
    // step per chunk and cell.
    const uint32_t threads = uint32_t(std::clamp(pool.threadCount(), 1, 64));
    const uint32_t chunks = std::max(2u, threads + threads % 2);
    w.cellOf.resize(b.n);
    w.counts.resize(size_t(chunks) * cells);
    w.places.resize(size_t(cells) + 1);
    Build k{b,
            w,
            chunks,
            cells,
            b.n / SORT_BLOCK,
            std::max(b.rangeCount, b.aroundCount),
            pool.threadCount() == 1};
    pool.ParallelFor(chunks, 1, &CountItems, &k);
    PlaceCells(k);
    pool.ParallelFor(chunks, 1, &PlaceItems, &k);
}

}  // namespace shaders
