// The command ring between two threads: everything pushed arrives once, in order.
#include "platform/audio/spsc_queue.h"

#include <gtest/gtest.h>

#include <thread>

// The producer pushes 1 to 200000 through a ring of 64, so slots are reused thousands of times and
// both the full and the empty path can be hit.
TEST(SpscQueue, DeliversEverythingInOrderAcrossThreads) {
    pf::SpscQueue<uint64_t> q(64);
    constexpr uint64_t N = 200000;
    std::thread producer([&] {
        // i advances only after a successful Push, so a full ring means the same number is tried
        // again, not lost.
        for (uint64_t i = 1; i <= N;)
            if (q.Push(i))
                ++i;
            else
                std::this_thread::yield();
    });
    uint64_t expect = 1, v = 0;
    while (expect <= N) {
        if (q.Pop(v)) {
            ASSERT_EQ(v, expect);
            ++expect;
        } else {
            std::this_thread::yield();
        }
    }
    producer.join();
    EXPECT_FALSE(q.Pop(v));
}

TEST(SpscQueue, RefusesWhenFull) {
    pf::SpscQueue<int> q(3);  // rounded up to 4
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(q.Push(i));
    EXPECT_FALSE(q.Push(9));
    int v = -1;
    EXPECT_TRUE(q.Pop(v));
    EXPECT_EQ(v, 0);
    // The one Pop freed one slot, so the 9 refused above now fits.
    EXPECT_TRUE(q.Push(9));
}
