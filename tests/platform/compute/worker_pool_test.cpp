#include "platform/compute/cpu/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Every item is handed out exactly once, for awkward totals and grains, over many jobs in a row
// (the jobs reuse the pool's slots, so a stale claim would show up as a double visit).
TEST(WorkerPoolTest, CoversEveryItemExactlyOnce) {
    for (int threads : {1, 2, 3, 4}) {
        pf::WorkerPool pool(threads);
        for (uint32_t total : {1u, 2u, 7u, 32u, 1000u}) {
            for (uint32_t grain : {0u, 1u, 5u}) {
                std::vector<std::atomic<int>> hits(total);
                for (int rep = 0; rep < 50; ++rep) {
                    auto f = [&](uint32_t b, uint32_t e) {
                        for (uint32_t i = b; i < e; ++i) hits[i].fetch_add(1, std::memory_order_relaxed);
                    };
                    pool.ParallelFor(total, grain, f);
                }
                for (uint32_t i = 0; i < total; ++i)
                    ASSERT_EQ(hits[i].load(), 50) << threads << " threads, total " << total << ", item " << i;
            }
        }
    }
}

// Jobs that find the workers in each of their idle states (still spinning, yielding their core,
// asleep) are all done in full: a wake-up lost between two states would hang or skip items.
TEST(WorkerPoolTest, JobsAfterEveryKindOfPauseAreDoneInFull) {
    pf::WorkerPool pool(3);
    for (int gapUs : {0, 60, 2000}) {
        std::vector<std::atomic<int>> hits(300);
        for (int rep = 0; rep < 20; ++rep) {
            std::this_thread::sleep_for(std::chrono::microseconds(gapUs));
            auto f = [&](uint32_t b, uint32_t e) {
                for (uint32_t i = b; i < e; ++i) hits[i].fetch_add(1, std::memory_order_relaxed);
            };
            pool.ParallelFor(300, 1, f);
        }
        for (size_t i = 0; i < hits.size(); ++i)
            ASSERT_EQ(hits[i].load(), 20) << "gap " << gapUs << " us, item " << i;
    }
}

// Pools made and dropped at once, before their workers even start, must not hang.
TEST(WorkerPoolTest, ShutsDownRightAfterStart) {
    for (int i = 0; i < 200; ++i) {
        pf::WorkerPool pool(4);
    }
    SUCCEED();
}

}  // namespace
