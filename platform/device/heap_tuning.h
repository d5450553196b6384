#pragma once
// The C heap of a long run. glibc raises its threshold for serving a request from mmap to the
// size of each large block freed (up to 32 MiB), and its trim threshold with it; after the
// driver frees one big texture or buffer, every later large short-lived block (software-GL
// vertex and texture stores, decoded pictures) comes from the main heap instead, and blocks that
// live on land between them, so the heap ratchets up in steps that are never given back.
// KeepHeapCompact fixes both thresholds at start-up: blocks of 1 MiB and more always come from
// mmap and go back on free, and the heap's free top is given back past 4 MiB. Elsewhere
// (another C library) it does nothing. Call it once, first thing in main.
#include <cstddef>

namespace pf {

inline constexpr size_t kHeapMmapThreshold = size_t(1) << 20;
inline constexpr size_t kHeapTrimThreshold = size_t(4) << 20;

void KeepHeapCompact();

}  // namespace pf
