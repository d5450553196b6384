#pragma once
// A persistent pool of worker threads for data-parallel loops. ParallelFor splits [0, total)
// into one contiguous share per thread and returns when every item is done (a full barrier).
// A thread works through its own share first, in chunks claimed from a per-share counter, then
// helps with the others; so a late or descheduled worker never holds the caller up, and
// consecutive dispatches over the same data find it in the same core's cache. Idle workers spin
// briefly, because a frame issues many short dispatches back to back, then yield their core to
// anyone who wants it for a while, and then sleep.
//
// Threading: ParallelFor is called from one thread at a time (the main thread). The chunk
// function runs on the caller and the workers concurrently; it must only write what its chunk
// owns. No allocation per call.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace pf {

class WorkerPool {
public:
    using ChunkFn = void (*)(void* user, uint32_t begin, uint32_t end);

    explicit WorkerPool(int threadCount);  // total threads including the caller; at least 1
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int threadCount() const { return _threads; }

    // grain: the most items one claim takes (0 = a sixteenth of a thread's share: the solver's
    // dispatches have a few dozen groups of ~15 us each, and whatever the last claim holds is
    // time the other threads wait at the barrier). maxThreads:
    // how many threads may take part (0 = all); 1 runs everything on the caller.
    void ParallelFor(uint32_t total, uint32_t grain, ChunkFn fn, void* user, int maxThreads = 0);

    template <class F>
    void ParallelFor(uint32_t total, uint32_t grain, F& f, int maxThreads = 0) {
        ParallelFor(
            total, grain, [](void* u, uint32_t b, uint32_t e) { (*static_cast<F*>(u))(b, e); }, &f,
            maxThreads);
    }

private:
    // Jobs alternate between two slots; a slot is rewritten only two jobs later, and a claim is
    // only valid while its counter still carries the job's epoch, so a late reader of a
    // rewritten slot always fails its claim.
    struct Slot {
        std::atomic<ChunkFn> fn{nullptr};
        std::atomic<void*> user{nullptr};
        std::atomic<uint32_t> total{0};
        std::atomic<uint32_t> grain{1};
        std::atomic<int> shares{1};  // threads taking part; shares [0, shares)
    };
    struct alignas(64) Share {
        std::atomic<uint64_t> claim{0};  // epoch << 32 | next item
    };

    void workerMain(int self);
    void work(uint32_t epoch, int self);
    uint32_t claimFrom(uint32_t epoch, int share, const Slot& slot);  // returns the items it ran
    void wakeSleepers();

    int _threads = 1;
    std::vector<std::thread> _workers;
    std::unique_ptr<Share[]> _shares;
    Slot _slots[2];
    uint32_t _epoch = 0;                         // caller-side copy
    alignas(64) std::atomic<uint32_t> _done{0};  // items finished in the current job
    alignas(64) std::atomic<uint32_t> _published{0};
    std::atomic<bool> _quit{false};
    // Sleeping is a condition variable: a sleeper re-checks the epoch under the mutex after
    // counting itself, and a publisher that sees sleepers takes the mutex before notifying.
    std::mutex _sleepMutex;
    std::condition_variable _wake;
    std::atomic<int> _sleepers{0};
};

}  // namespace pf
