#include "platform/compute/cpu/worker_pool.h"

#include <algorithm>
#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PF_CPU_RELAX() _mm_pause()
#elif defined(__aarch64__)
#define PF_CPU_RELAX() asm volatile("yield")
#else
#define PF_CPU_RELAX() ((void)0)
#endif

namespace pf {

namespace {
// An idle worker spins for the next job only briefly: a frame's dispatches follow each other
// within a few microseconds, and a share that finished early waits about as long for the rest. After that it
// keeps its core only while nobody else wants it, yielding on every check, so the main thread and a software
// rasteriser's threads (which take over when the fluid's frame is done) are not kept waiting; and it sleeps
// once no job has come for kIdleFor, which is what happens between frames.
constexpr auto kSpinFor = std::chrono::microseconds(50);
constexpr auto kIdleFor = std::chrono::microseconds(200);
// The caller spins as long for the last claimed chunks before it yields too: on a crowded
// machine the worker holding one may be waiting for this very core.
constexpr auto kCallerSpinFor = kSpinFor;

uint32_t ShareBegin(uint32_t total, int threads, int share) {
    return uint32_t(uint64_t(total) * uint64_t(share) / uint64_t(threads));
}
}  // namespace

WorkerPool::WorkerPool(int threadCount) : _threads(std::max(1, threadCount)) {
    _shares = std::make_unique<Share[]>(size_t(_threads));
    _workers.reserve(size_t(_threads - 1));
    for (int i = 1; i < _threads; ++i) _workers.emplace_back([this, i] { workerMain(i); });
}

WorkerPool::~WorkerPool() {
    _quit.store(true, std::memory_order_seq_cst);
    _published.fetch_add(1, std::memory_order_seq_cst);
    { std::lock_guard<std::mutex> lock(_sleepMutex); }
    _wake.notify_all();
    for (auto& t : _workers) t.join();
}

uint32_t WorkerPool::claimFrom(uint32_t epoch, int share, const Slot& slot) {
    std::atomic<uint64_t>& claim = _shares[size_t(share)].claim;
    uint64_t cur = claim.load(std::memory_order_acquire);
    uint32_t done = 0;
    for (;;) {
        if (uint32_t(cur >> 32) != epoch) return done;
        const uint32_t total = slot.total.load(std::memory_order_relaxed);
        const uint32_t grain = slot.grain.load(std::memory_order_relaxed);
        ChunkFn fn = slot.fn.load(std::memory_order_relaxed);
        void* user = slot.user.load(std::memory_order_relaxed);
        const int shares = slot.shares.load(std::memory_order_relaxed);
        const uint32_t begin = uint32_t(cur);
        const uint32_t shareEnd = ShareBegin(total, shares, share + 1);
        if (begin >= shareEnd) return done;
        const uint32_t end = std::min(shareEnd, begin + grain);
        if (!claim.compare_exchange_weak(cur, (uint64_t(epoch) << 32) | end, std::memory_order_acq_rel,
                                         std::memory_order_acquire))
            continue;  // cur holds the fresh value
        fn(user, begin, end);
        done += end - begin;
        cur = claim.load(std::memory_order_acquire);
    }
}

void WorkerPool::work(uint32_t epoch, int self) {
    const Slot& slot = _slots[epoch & 1];
    const int shares = slot.shares.load(std::memory_order_relaxed);
    if (self >= shares) return;  // a slot rewritten since only makes the claims below fail
    // Counted once a job, not once a claim: the count's cache line then moves between the cores
    // once per thread and job instead of with every group.
    uint32_t done = 0;
    for (int k = 0; k < shares; ++k) done += claimFrom(epoch, (self + k) % shares, slot);
    if (done) _done.fetch_add(done, std::memory_order_release);
}

void WorkerPool::ParallelFor(uint32_t total, uint32_t grain, ChunkFn fn, void* user, int maxThreads) {
    if (total == 0) return;
    const int shares = std::min(_threads, maxThreads > 0 ? maxThreads : _threads);
    if (shares == 1 || total == 1) {
        fn(user, 0, total);
        return;
    }
    if (grain == 0) grain = std::max(1u, total / (uint32_t(shares) * 16));
    const uint32_t epoch = ++_epoch;
    Slot& slot = _slots[epoch & 1];
    slot.fn.store(fn, std::memory_order_relaxed);
    slot.user.store(user, std::memory_order_relaxed);
    slot.total.store(total, std::memory_order_relaxed);
    slot.grain.store(grain, std::memory_order_relaxed);
    slot.shares.store(shares, std::memory_order_relaxed);
    _done.store(0, std::memory_order_relaxed);
    for (int s = 0; s < _threads; ++s)
        _shares[size_t(s)].claim.store(
            (uint64_t(epoch) << 32) | (s < shares ? ShareBegin(total, shares, s) : total),
            std::memory_order_release);
    _published.store(epoch, std::memory_order_seq_cst);
    wakeSleepers();
    work(epoch, 0);
    if (_done.load(std::memory_order_acquire) >= total) return;
    const auto waitFrom = std::chrono::steady_clock::now();
    for (int spins = 0; _done.load(std::memory_order_acquire) < total;) {
        if (++spins < 64) {
            PF_CPU_RELAX();
            continue;
        }
        spins = 0;
        if (std::chrono::steady_clock::now() - waitFrom >= kCallerSpinFor) std::this_thread::yield();
    }
}

void WorkerPool::wakeSleepers() {
    // seq_cst on both sides: either the publisher sees the sleeper, or the sleeper (which counts
    // itself before its check) sees the new epoch.
    if (_sleepers.load(std::memory_order_seq_cst) == 0) return;
    { std::lock_guard<std::mutex> lock(_sleepMutex); }
    _wake.notify_all();
}

void WorkerPool::workerMain(int self) {
    uint32_t seen = 0;  // the epoch the pool was built with, not a fresh read: the pool may have moved on
    for (;;) {
        uint32_t now;
        const auto idleFrom = std::chrono::steady_clock::now();
        bool yielding = false;
        int spins = 0;
        while ((now = _published.load(std::memory_order_acquire)) == seen) {
            if (yielding) {
                std::this_thread::yield();
            } else {
                PF_CPU_RELAX();
                if (++spins < 64) continue;
                spins = 0;
            }
            const auto idle = std::chrono::steady_clock::now() - idleFrom;
            yielding = idle >= kSpinFor;
            if (idle < kIdleFor) continue;
            std::unique_lock<std::mutex> lock(_sleepMutex);
            _sleepers.fetch_add(1, std::memory_order_seq_cst);
            _wake.wait(lock, [&] { return _published.load(std::memory_order_seq_cst) != seen; });
            _sleepers.fetch_sub(1, std::memory_order_relaxed);
        }
        seen = now;
        if (_quit.load(std::memory_order_acquire)) return;
        work(now, self);
    }
}

}  // namespace pf
