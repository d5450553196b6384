#pragma once
// What the sort program's dispatch sequence (block bitonic sort with transposes, SortCS) leaves in
// its two buffers, for a batch runner that reaches the same bits another way: the grid program's,
// which sorts the entries while it counts them by cell.
//
// For n entries (n / 256 <= 256), call the entries at positions below n / 2 when the sort starts
// the lower half and the rest the upper half. The levels up to n / 2 sort each half on its own,
// the lower ascending and the upper descending; the last level transposes the buffer into the
// scratch, sorts each of its 256 rows (row r holds the lower half's ranks r, r + 256, ... and the
// upper half's ranks 255 - r, 511 - r, ...), transposes back and sorts each block. So the data
// ends fully sorted, and the scratch holds every row sorted: where an entry lands there follows
// from its rank in its half and how many entries of the other half sort before it.
#include "platform/compute/cpu/cpu_kernel.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace shaders {

inline constexpr uint32_t SORT_BLOCK = 256;

struct SortBuffers {
    pf::CpuBufferView data, temp;
};

// How many dispatches at the head of `q` are one whole sort of all of a buffer's entries by the
// fixed sequence, for a count whose last level sorts whole scratch rows; 0 for anything else.
// Sets the data and scratch views.
size_t MatchWholeSort(std::span<const pf::CpuDispatch> q, SortBuffers& out);

// Scratch position of a lower-half entry of rank q within its half, with `upperBefore` entries
// of the upper half sorting before it; `rows` = n / 256.
inline uint32_t ScratchSlotOfLower(uint32_t rows, uint32_t q, uint32_t upperBefore) {
    const uint32_t r = q % SORT_BLOCK;
    return r * rows + q / SORT_BLOCK + (upperBefore + r) / SORT_BLOCK;
}

// The same for an upper-half entry, with `lowerBefore` entries of the lower half before it.
inline uint32_t ScratchSlotOfUpper(uint32_t rows, uint32_t q, uint32_t lowerBefore) {
    const uint32_t m = q % SORT_BLOCK;
    return (SORT_BLOCK - 1 - m) * rows + q / SORT_BLOCK + (lowerBefore + m) / SORT_BLOCK;
}

}  // namespace shaders
