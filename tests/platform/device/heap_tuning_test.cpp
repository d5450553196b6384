// A program of its own: it changes the C heap's thresholds for the whole process, and its
// figures come from the heap's own counts (mallinfo2), not from the resident size.
#include "platform/device/heap_tuning.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>

namespace {

void* volatile g_seen;  // keeps the compiler from leaving out blocks nobody reads

void* Touched(size_t bytes) {
    void* p = std::malloc(bytes);
    std::memset(p, 1, bytes);
    g_seen = p;
    return p;
}

TEST(HeapTuning, LargeBlocksGoBackEvenAfterAHugeOneWasFreed) {
    pf::KeepHeapCompact();
    // The driver frees a big store once; unfixed, glibc would from now on serve every block
    // below 24 MiB from the main heap and keep it there.
    std::free(Touched(24 << 20));
    const size_t mapped = mallinfo2().hblkhd;
    void* block = Touched(2 << 20);
    EXPECT_GE(mallinfo2().hblkhd, mapped + (2 << 20)) << "a 2 MiB block came from the main heap";
    std::free(block);
    EXPECT_EQ(mallinfo2().hblkhd, mapped);

    // Blocks under the threshold come from the heap; once freed, its top goes back but for the
    // trim threshold.
    const size_t heap = mallinfo2().arena;
    std::vector<void*> blocks;
    blocks.reserve(64);  // its own block must not sit among them
    for (int i = 0; i < 64; ++i) blocks.push_back(Touched(512 << 10));
    EXPECT_GE(mallinfo2().arena, heap + (32 << 20) - (1 << 20));
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) std::free(*it);
    EXPECT_LE(mallinfo2().arena, heap + pf::kHeapTrimThreshold + (1 << 20));
}

}  // namespace
#endif
