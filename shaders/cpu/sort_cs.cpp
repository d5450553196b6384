// The sort program "SortCS": a block bitonic sort of 8-byte (cell, ptcl) entries in ascending
// order. "BitonicSort" runs the bitonic merge steps of one level inside blocks of 256 entries
// (the block is the group's shared memory); "MatrixTranspose" turns the entries, seen as a
// _Width x _Height matrix, so that the merge steps for distances beyond a block run inside
// blocks too. The caller drives the levels (2 .. 256 in blocks, then transposes for the rest).
//
// Inside a block the entries are compared as one key (cell major, ptcl minor): every key is
// unique, so the result does not depend on how the work is split. When both parts fit in 31
// bits the block is sorted on 32-bit keys, which vectorise; otherwise on 64-bit keys. Both give
// the same order.
//
// The program has a batch runner (RunSortBatch): the whole sequence of a sort reaches the CPU
// backend at once, and the runner does its first part, every level up to half the count, as two
// plain sorts of the halves, in one pass instead of dozens of dispatches with a barrier each;
// the last level's two transposes and merges become two passes.
#include "platform/compute/compute_device.h"
#include "platform/compute/cpu/cpu_kernel.h"
#include "platform/compute/cpu/worker_pool.h"
#include "shaders/cpu/grid_layout.h"
#include "shaders/cpu/program_registry.h"
#include "shaders/cpu/sort_network.h"
#include "shaders/program_names.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <span>
#include <vector>

namespace shaders {

namespace {

constexpr uint32_t kBlock = SORT_BLOCK;
constexpr uint32_t kTile = 16;
// A block takes about a microsecond and the transposes move every entry between blocks, so a
// thread needs a few blocks to be worth waking; from 8 on, the split wins even though the
// entries then travel between cores (the whole sort fits in each L2).
constexpr uint32_t kBlocksPerThread = 8;

struct SortParams {
    uint32_t level;
    uint32_t levelMask;
    uint32_t width;
    uint32_t height;
};

// One level of merge steps on a block: for j = level/2 .. 1, element t takes its partner t^j
// when (lower <= upper) equals the direction bit of its global index, else keeps its value.
// Equivalently, per element: the lower of a pair keeps the minimum unless its direction bit is
// set, the upper keeps the maximum unless its bit is set. Written pairwise for the wide keys.
// A pair with a partner past the buffer's end (a partial last block) is left alone, so such a
// block is only permuted, never loses an entry.
void MergeSteps(uint64_t* s, uint32_t n, uint32_t base, uint32_t level, uint32_t levelMask) {
    for (uint32_t j = std::min(level, kBlock) >> 1; j > 0; j >>= 1) {
        for (uint32_t b = 0; b < kBlock; b += 2 * j) {
            for (uint32_t t = b; t < b + j && t + j < n; ++t) {
                const uint64_t lo = s[t], hi = s[t + j];
                const uint64_t mn = lo < hi ? lo : hi, mx = lo < hi ? hi : lo;
                s[t] = (levelMask & (base + t)) ? mx : mn;
                s[t + j] = (levelMask & (base + t + j)) ? mn : mx;
            }
        }
    }
}

// The same on 32-bit keys held as 32 vectors of 8 lanes (GCC vector extensions, so the code
// is SIMD on every target). Distances of 8 and more pair whole vectors; 4, 2 and 1 pair lanes
// of one vector through shuffles.
typedef int32_t i32x8 __attribute__((vector_size(32)));
constexpr uint32_t kVecs = kBlock / 8;

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define SORT_LOOP __attribute__((target_clones("arch=x86-64-v3", "default"), noinline))
#else
#define SORT_LOOP
#endif

SORT_LOOP void MergeSteps8(i32x8* v, uint32_t base, uint32_t level, uint32_t levelMask) {
    const i32x8 lane = {0, 1, 2, 3, 4, 5, 6, 7};
    const i32x8 mask = i32x8{} + int32_t(levelMask);
    const i32x8 zero = {};
    i32x8 desc[kVecs];  // direction bit of every element: all ones where it sorts downwards
    for (uint32_t c = 0; c < kVecs; ++c) desc[c] = ((lane + int32_t(base + c * 8)) & mask) != zero;
    for (uint32_t j = std::min(level, kBlock) >> 1; j >= 8; j >>= 1) {
        const uint32_t jv = j / 8;
        for (uint32_t b = 0; b < kVecs; b += 2 * jv) {
            for (uint32_t c = b; c < b + jv; ++c) {
                const i32x8 lo = v[c], hi = v[c + jv];
                const i32x8 mn = lo < hi ? lo : hi, mx = lo < hi ? hi : lo;
                v[c] = desc[c] ? mx : mn;
                v[c + jv] = desc[c + jv] ? mn : mx;
            }
        }
    }
    if (level < 2) return;
    const uint32_t top = std::min(level >> 1, 4u);
    // Lanes whose bit j is clear are the lower partners.
    const i32x8 lower4 = (lane & 4) == zero, lower2 = (lane & 2) == zero, lower1 = (lane & 1) == zero;
    for (uint32_t c = 0; c < kVecs; ++c) {
        i32x8 x = v[c];
        const i32x8 d = desc[c];
        if (top >= 4) {
            const i32x8 p = __builtin_shufflevector(x, x, 4, 5, 6, 7, 0, 1, 2, 3);
            const i32x8 mn = x < p ? x : p, mx = x < p ? p : x;
            x = (lower4 != d) ? mn : mx;
        }
        if (top >= 2) {
            const i32x8 p = __builtin_shufflevector(x, x, 2, 3, 0, 1, 6, 7, 4, 5);
            const i32x8 mn = x < p ? x : p, mx = x < p ? p : x;
            x = (lower2 != d) ? mn : mx;
        }
        {
            const i32x8 p = __builtin_shufflevector(x, x, 1, 0, 3, 2, 5, 4, 7, 6);
            const i32x8 mn = x < p ? x : p, mx = x < p ? p : x;
            x = (lower1 != d) ? mn : mx;
        }
        v[c] = x;
    }
}

// Sorts one full block on 32-bit keys (cell << ptclBits | ptcl) when every entry fits in 31
// bits; returns false, touching nothing, when one does not.
SORT_LOOP bool SortBlockNarrow(GridEntry* data, uint32_t base, uint32_t ptclBits, uint32_t level,
                               uint32_t levelMask) {
    i32x8 v[kVecs];
    const i32x8* in = reinterpret_cast<const i32x8*>(data + base);  // 8 entries = two vectors
    i32x8 orCell = {}, orPtcl = {};
    for (uint32_t c = 0; c < kVecs; ++c) {
        i32x8 a, b;
        __builtin_memcpy(&a, in + 2 * c, sizeof a);
        __builtin_memcpy(&b, in + 2 * c + 1, sizeof b);
        const i32x8 cell = __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14);
        const i32x8 ptcl = __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15);
        orCell |= cell;
        orPtcl |= ptcl;
        v[c] = (cell << int32_t(ptclBits)) | ptcl;
    }
    int32_t cellBits = 0, ptclAll = 0;
    for (int k = 0; k < 8; ++k) {
        cellBits |= orCell[k];
        ptclAll |= orPtcl[k];
    }
    if (cellBits < 0 || ptclAll < 0 || (uint32_t(ptclAll) >> ptclBits) != 0 ||
        (uint64_t(uint32_t(cellBits)) << ptclBits) >= (1ull << 31))
        return false;
    MergeSteps8(v, base, level, levelMask);
    const i32x8 low = i32x8{} + int32_t((1u << ptclBits) - 1);
    i32x8* out = reinterpret_cast<i32x8*>(data + base);
    for (uint32_t c = 0; c < kVecs; ++c) {
        const i32x8 cell = v[c] >> int32_t(ptclBits), ptcl = v[c] & low;
        const i32x8 a = __builtin_shufflevector(cell, ptcl, 0, 8, 1, 9, 2, 10, 3, 11);
        const i32x8 b = __builtin_shufflevector(cell, ptcl, 4, 12, 5, 13, 6, 14, 7, 15);
        __builtin_memcpy(out + 2 * c, &a, sizeof a);
        __builtin_memcpy(out + 2 * c + 1, &b, sizeof b);
    }
    return true;
}

// The merge steps of one level on block gx of `count` entries.
void MergeBlock(GridEntry* data, uint32_t count, uint32_t gx, uint32_t level, uint32_t levelMask) {
    const uint32_t base = gx * kBlock;
    if (base >= count) return;
    const uint32_t n = std::min(kBlock, count - base);
    const uint32_t ptclBits = uint32_t(std::bit_width(count > 1 ? count - 1 : 1u));
    if (n == kBlock && ptclBits < 31 && SortBlockNarrow(data, base, ptclBits, level, levelMask)) return;

    // Wide keys, and partial blocks.
    alignas(64) uint64_t s[kBlock];
    for (uint32_t t = 0; t < n; ++t) s[t] = (uint64_t(data[base + t].cell) << 32) | data[base + t].ptcl;
    MergeSteps(s, n, base, level, levelMask);
    for (uint32_t t = 0; t < n; ++t) data[base + t] = {uint32_t(s[t] >> 32), uint32_t(s[t])};
}

// BitonicSort: Data (RW)
void BitonicSort(const pf::CpuKernelContext& ctx, uint32_t gx, uint32_t, uint32_t) {
    const auto& p = ctx.Params<SortParams>();
    MergeBlock(ctx.buffers[0].as<GridEntry>(), ctx.buffers[0].count, gx, p.level, p.levelMask);
}

// MatrixTranspose: Input (R), Data (RW). Input is read as rows of _Width entries, Data is
// written as rows of _Height entries: Data[r * height + c] = Input[c * width + r], one 16 x 16
// tile per group.
void MatrixTranspose(const pf::CpuKernelContext& ctx, uint32_t gx, uint32_t gy, uint32_t) {
    const auto& p = ctx.Params<SortParams>();
    const auto* in = ctx.buffers[0].as<const GridEntry>();
    auto* out = ctx.buffers[1].as<GridEntry>();
    const uint64_t inCount = ctx.buffers[0].count, outCount = ctx.buffers[1].count;
    const uint64_t width = p.width, height = p.height;
    const uint64_t r0 = uint64_t(gx) * kTile, c0 = uint64_t(gy) * kTile;
    const uint64_t lastSrc = (c0 + kTile - 1) * width + r0 + kTile - 1,
                   lastDst = (r0 + kTile - 1) * height + c0 + kTile - 1;
    if (lastSrc < inCount && lastDst < outCount) {  // the whole tile is inside both buffers
        for (uint32_t ty = 0; ty < kTile; ++ty) {
            GridEntry* dst = out + (r0 + ty) * height + c0;
            const GridEntry* src = in + c0 * width + r0 + ty;
            for (uint32_t tx = 0; tx < kTile; ++tx) dst[tx] = src[tx * width];
        }
        return;
    }
    for (uint32_t ty = 0; ty < kTile; ++ty) {
        const uint64_t r = r0 + ty;
        for (uint32_t tx = 0; tx < kTile; ++tx) {
            const uint64_t c = c0 + tx;
            const uint64_t src = c * width + r, dst = r * height + c;
            if (src < inCount && dst < outCount) out[dst] = in[src];
        }
    }
}

// What a run of dispatches does, level by level, is fixed by the network: after the merges of
// level L every aligned run of L entries is in order, ascending where bit L of its first index
// is clear and descending where it is set (the whole buffer ascending at the last level). A
// sorted run of distinct 64-bit keys is unique, so any sort that puts the runs in that order
// leaves exactly the bits the network would. The scratch buffer is only read by the transposes
// of the next level, which overwrite all of it first.

constexpr int kSortKernel = 0, kTransposeKernel = 1;  // as registered below

size_t RunSortBatch(std::span<const pf::CpuDispatch> queue, pf::WorkerPool& pool);

// The queue may hold other batched programs' dispatches too.
bool IsSort(const pf::CpuDispatch& d, int kernel) {
    return d.program && d.program->cpuBatch == &RunSortBatch && d.kernel == kernel;
}

bool IsMerge(const pf::CpuDispatch& d, const std::byte* data, uint32_t blocks, uint32_t level,
             uint32_t levelMask) {
    const auto& p = d.ctx.Params<SortParams>();
    return IsSort(d, kSortKernel) && d.ctx.buffers[0].data == data && d.ctx.groups[0] == blocks &&
           d.ctx.groups[1] == 1 && d.ctx.groups[2] == 1 && p.level == level && p.levelMask == levelMask;
}

bool IsTranspose(const pf::CpuDispatch& d, const std::byte* in, const std::byte* out, uint32_t width,
                 uint32_t height) {
    const auto& p = d.ctx.Params<SortParams>();
    return IsSort(d, kTransposeKernel) && d.ctx.buffers[0].data == in && d.ctx.buffers[1].data == out &&
           p.width == width && p.height == height && d.ctx.groups[0] == width / kTile &&
           d.ctx.groups[1] == height / kTile && d.ctx.groups[2] == 1;
}

// How many dispatches at the head of the queue are the levels 2 .. n/2 of a sort of all of
// their buffer, with the first transpose of level n after them; 0 when the head is anything
// else. Sets the view of the data.
size_t MatchHalves(std::span<const pf::CpuDispatch> q, pf::CpuBufferView& data) {
    if (q.empty() || !IsSort(q[0], kSortKernel)) return 0;
    data = q[0].ctx.buffers[0];
    const uint32_t blocks = q[0].ctx.groups[0], n = data.count;
    if (data.stride != sizeof(GridEntry) || n < 4096 || !IsSortableCount(n) || blocks != n / kBlock) return 0;
    size_t i = 0;
    for (uint32_t level = 2; level <= kBlock; level <<= 1, ++i)
        if (i >= q.size() || !IsMerge(q[i], data.data, blocks, level, level)) return 0;
    if (i >= q.size() || !IsSort(q[i], kTransposeKernel)) return 0;
    const pf::CpuBufferView temp = q[i].ctx.buffers[1];
    if (temp.data == data.data || temp.count != n || temp.stride != sizeof(GridEntry)) return 0;
    for (uint32_t level = kBlock << 1; level <= n / 2; level <<= 1, i += 4) {
        if (i + 3 >= q.size() || !IsTranspose(q[i], data.data, temp.data, kBlock, blocks) ||
            !IsMerge(q[i + 1], temp.data, blocks, level / kBlock, (level & ~n) / kBlock) ||
            !IsTranspose(q[i + 2], temp.data, data.data, blocks, kBlock) ||
            !IsMerge(q[i + 3], data.data, blocks, kBlock, level))
            return 0;
    }
    // The scratch must be overwritten before anyone reads it.
    return i < q.size() && IsTranspose(q[i], data.data, temp.data, kBlock, blocks) ? i : 0;
}

// A run straight from the grid build holds its entries in position order, each particle's
// position as its payload, and cells below a phone's grid size: a stable counting sort by cell
// then puts them in (cell, ptcl) order in two passes, however many particles changed cell
// (an insertion sort pays for every place a mover travels, and a mover to the next row of
// cells travels past a whole row). Returns false, touching nothing, for any other run.
constexpr uint32_t kCountedCells = 1u << 16;

// The run is nearly in order, so it is counted and moved a run of equal cells at a time: a
// counter bumped once per entry would make every entry of a cell wait for the one before.
// (GCC would turn the short copies below into calls of memmove; clang has no such switch.)
#if defined(__clang__)
#define NO_MEMMOVE_CALLS
#else
#define NO_MEMMOVE_CALLS __attribute__((optimize("no-tree-loop-distribute-patterns")))
#endif
NO_MEMMOVE_CALLS bool CountingSortRun(GridEntry* run, uint32_t n, bool descending) {
    thread_local std::vector<uint32_t> starts;  // kept, so a frame allocates nothing
    thread_local std::vector<GridEntry> sorted;
    thread_local std::vector<uint32_t> runEnds;
    runEnds.clear();
    uint32_t maxCell = 0;
    bool inOrder = true;  // no particle changed cell order since the last sort
    for (uint32_t i = 0; i < n;) {
        const uint32_t cell = run[i].cell;
        if (cell >= kCountedCells || (i > 0 && run[i].ptcl <= run[i - 1].ptcl)) return false;
        uint32_t j = i + 1;
        bool rising = true;
        for (; j < n && run[j].cell == cell; ++j) rising &= run[j].ptcl > run[j - 1].ptcl;
        if (!rising) return false;
        inOrder &= cell >= maxCell;
        maxCell = std::max(maxCell, cell);
        runEnds.push_back(j);
        i = j;
    }
    if (inOrder) {
        if (descending) std::reverse(run, run + n);
        return true;
    }
    starts.assign(maxCell + 2, 0);
    uint32_t* at = starts.data();
    for (uint32_t i = 0, r = 0; i < n; i = runEnds[r++]) at[run[i].cell + 1] += runEnds[r] - i;
    for (uint32_t c = 1; c <= maxCell + 1; ++c) at[c] += at[c - 1];
    sorted.resize(n);
    GridEntry* out = sorted.data();
    for (uint32_t i = 0, r = 0; i < n; i = runEnds[r++]) {
        const uint32_t len = runEnds[r] - i;
        uint32_t& to = at[run[i].cell];
        for (uint32_t k = 0; k < len; ++k) out[to + k] = run[i + k];  // runs are short: no call
        to += len;
    }
    if (descending)
        std::reverse_copy(out, out + n, run);
    else
        std::copy(out, out + n, run);
    return true;
}

// A run's entries as 64-bit keys, ordered as the entries are (cell, then position), in a buffer
// of the calling thread that is kept, so a frame allocates nothing; and keys back into a run, in
// the given direction.
uint64_t* KeysOf(const GridEntry* run, uint32_t n) {
    thread_local std::vector<uint64_t> keys;
    keys.resize(n);
    for (uint32_t i = 0; i < n; ++i) keys[i] = uint64_t(run[i].cell) << 32 | run[i].ptcl;
    return keys.data();
}
void PutKeys(const uint64_t* k, GridEntry* run, uint32_t n, bool descending) {
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t key = k[descending ? n - 1 - i : i];
        run[i] = {uint32_t(key >> 32), uint32_t(key)};
    }
}

// Sorts by insertion on 64-bit keys and writes the run back in the given direction, unless the
// moves exceed `budget`; then the run is left as it was.
bool InsertionSortRun(GridEntry* run, uint32_t n, bool descending, uint64_t budget) {
    uint64_t* k = KeysOf(run, n);
    for (uint32_t i = 1; i < n; ++i) {
        if (k[i] >= k[i - 1]) continue;
        const uint64_t key = k[i];
        uint32_t j = i;
        for (; j > 0 && k[j - 1] > key; --j) k[j] = k[j - 1];
        k[j] = key;
        const uint32_t moved = i - j;
        if (moved > budget) return false;
        budget -= moved;
    }
    PutKeys(k, run, n, descending);
    return true;
}

// Sorts n entries of `run` in the given direction. A run that arrives nearly in order, as the
// grid build hands it over when few particles changed cell, is sorted by insertion in about
// one pass; when the movers travel too far for that, a run from the grid build is counted by
// cell, and anything else goes to std::sort.
void SortRun(GridEntry* run, uint32_t n, bool descending) {
    if (InsertionSortRun(run, n, descending, n / 2)) return;
    if (CountingSortRun(run, n, descending)) return;
    uint64_t* k = KeysOf(run, n);
    std::sort(k, k + n);
    PutKeys(k, run, n, descending);
}

// The last level's four dispatches (transpose, merge, transpose back, merge) as two passes:
// each block gathers its entries of the transposed matrix itself and merges them at once, so
// no pass waits for a whole transpose. True when q holds exactly that level.
bool IsLastLevel(std::span<const pf::CpuDispatch> q, const std::byte* data, const std::byte* temp,
                 uint32_t blocks) {
    const uint32_t n = blocks * kBlock;
    return q.size() >= 4 && IsTranspose(q[0], data, temp, kBlock, blocks) &&
           IsMerge(q[1], temp, blocks, n / kBlock, 0) && IsTranspose(q[2], temp, data, blocks, kBlock) &&
           IsMerge(q[3], data, blocks, kBlock, n);
}

struct LastLevel {
    GridEntry* data;
    GridEntry* temp;
    uint32_t n, rows;  // rows: entries per row of the transposed matrix (n / kBlock)
};

// The transposes move strips of 8 columns, one cache line of 8 entries per row, so each line
// read is used whole.
constexpr uint32_t kStrip = 8;

// temp[r * rows + c] = data[c * kBlock + r] for the columns r of strips [begin, end), then the
// merges of level n / kBlock, all ascending, on the temp blocks they fill. A strip is wide
// enough to fill whole blocks.
void GatherAndMergeTransposed(const LastLevel& l, uint32_t begin, uint32_t end) {
    const uint32_t width = std::max(kStrip, kBlock / l.rows);
    for (uint32_t st = begin; st < end; ++st) {
        const uint32_t r0 = st * width;
        for (uint32_t r = r0; r < r0 + width; r += kStrip)
            for (uint32_t c = 0; c < l.rows; ++c) {
                const GridEntry* from = l.data + c * kBlock + r;
                GridEntry* to = l.temp + r * l.rows + c;
                for (uint32_t k = 0; k < kStrip; ++k) to[k * l.rows] = from[k];
            }
        for (uint32_t b = r0 * l.rows / kBlock; b < (r0 + width) * l.rows / kBlock; ++b)
            MergeBlock(l.temp, l.n, b, l.n / kBlock, 0);
    }
}

// data[k * kBlock + c] = temp[c * rows + k] for the blocks k of strips [begin, end), then the
// merges of the level inside those blocks.
void GatherAndMergeBack(const LastLevel& l, uint32_t begin, uint32_t end) {
    for (uint32_t st = begin; st < end; ++st) {
        const uint32_t k0 = st * kStrip;
        for (uint32_t c = 0; c < kBlock; ++c) {
            const GridEntry* from = l.temp + c * l.rows + k0;
            GridEntry* to = l.data + k0 * kBlock + c;
            for (uint32_t k = 0; k < kStrip; ++k) to[k * kBlock] = from[k];
        }
        for (uint32_t k = k0; k < k0 + kStrip; ++k) MergeBlock(l.data, l.n, k, kBlock, l.n);
    }
}

size_t RunSortBatch(std::span<const pf::CpuDispatch> queue, pf::WorkerPool& pool) {
    pf::CpuBufferView data;
    const size_t count = MatchHalves(queue, data);
    if (count == 0) return 0;
    GridEntry* entries = data.as<GridEntry>();
    const uint32_t half = data.count / 2;
    // The second half ends descending: bit n/2 of its indices is set.
    auto sortHalves = [entries, half](uint32_t begin, uint32_t end) {
        for (uint32_t k = begin; k < end; ++k) SortRun(entries + k * half, half, k == 1);
    };
    pool.ParallelFor(2, 1, sortHalves, 2);
    const uint32_t blocks = data.count / kBlock;
    const std::byte* tempBytes = queue[count].ctx.buffers[1].data;
    if (!IsLastLevel(queue.subspan(count), data.data, tempBytes, blocks)) return count;
    const LastLevel l{entries, queue[count].ctx.buffers[1].as<GridEntry>(), data.count, blocks};
    // As the kernels' own thread limit: a few blocks per thread.
    const int threads = int(std::max(1u, blocks / kBlocksPerThread));
    auto there = [&l](uint32_t begin, uint32_t end) { GatherAndMergeTransposed(l, begin, end); };
    pool.ParallelFor(kBlock / std::max(kStrip, kBlock / blocks), 1, there, threads);
    auto back = [&l](uint32_t begin, uint32_t end) { GatherAndMergeBack(l, begin, end); };
    pool.ParallelFor(blocks / kStrip, 1, back, threads);
    return count + 4;
}

}  // namespace

size_t MatchWholeSort(std::span<const pf::CpuDispatch> q, SortBuffers& out) {
    pf::CpuBufferView data;
    const size_t halves = MatchHalves(q, data);
    if (halves == 0) return 0;
    const uint32_t blocks = data.count / kBlock;
    const pf::CpuBufferView temp = q[halves].ctx.buffers[1];
    // Beyond 256 rows the last level's merges no longer sort a whole scratch row.
    if (blocks > kBlock || !IsLastLevel(q.subspan(halves), data.data, temp.data, blocks)) return 0;
    out = {data, temp};
    return halves + 4;
}

void RegisterSortProgram() {
    using pf::BufferAccess;
    using pf::ParamType;
    pf::ProgramDesc d;
    d.name = SORT_PROGRAM;
    d.paramBlockSize = sizeof(SortParams);
    d.params = {
        {"_Level", ParamType::Int, offsetof(SortParams, level)},
        {"_LevelMask", ParamType::Int, offsetof(SortParams, levelMask)},
        {"_Width", ParamType::Int, offsetof(SortParams, width)},
        {"_Height", ParamType::Int, offsetof(SortParams, height)},
    };
    d.kernels = {
        {BITONIC_SORT_KERNEL,
         {kBlock, 1, 1},
         {{"Data", 8, BufferAccess::ReadWrite}},
         {},
         &BitonicSort,
         kBlocksPerThread},
        {TRANSPOSE_KERNEL,
         {kTile, kTile, 1},
         {{"Input", 8, BufferAccess::Read}, {"Data", 8, BufferAccess::ReadWrite}},
         {},
         &MatrixTranspose,
         kBlocksPerThread},
    };
    d.cpuBatch = &RunSortBatch;
    pf::ComputeDevice::RegisterProgram(std::move(d));
}

}  // namespace shaders
