#pragma once
// The CPU backend: buffers are host memory, kernels are C++ functions (shaders/cpu) run one
// thread group at a time on a persistent worker pool; the calling thread works too. A dispatch
// returns when all its groups are done, which is the barrier between dispatches.
//
// Buffers live in a slot table with generations, so stale handles are refused, and keep their
// memory 64-byte aligned. Readbacks snapshot the buffer when requested (in dispatch order) into
// pooled storage and are delivered by the pump after the one during which they were requested.
//
// Dispatches of programs with a batch runner (ProgramDesc::cpuBatch) are queued instead, in
// order, and the queue is run before anything that could see their buffers: an unbatched
// program's dispatch, a buffer's read, write or release, a texture change, a readback, a
// thread-count change. Each runner is offered the queue from one of its program's dispatches on.
#include "platform/compute/compute_backend.h"
#include "platform/compute/cpu/cpu_kernel.h"
#include "platform/compute/cpu/worker_pool.h"

#include <deque>
#include <memory>
#include <vector>

namespace pf {

class CpuBackend final : public ComputeBackend {
public:
    explicit CpuBackend(int threadCount);
    ~CpuBackend() override;

    const char* name() const override { return "cpu"; }

    BufferHandle CreateBuffer(uint32_t count, uint32_t stride) override;
    void ReleaseBuffer(BufferHandle buffer) override;
    bool IsLive(BufferHandle buffer) const override;
    bool WriteBuffer(BufferHandle buffer, size_t offset, const void* src, size_t bytes) override;
    bool ReadBuffer(BufferHandle buffer, size_t offset, void* dst, size_t bytes) override;

    TextureHandle CreateTexture(const TextureView& view) override;
    void ReleaseTexture(TextureHandle texture) override;

    void Dispatch(const DispatchCall& call) override;

    void RequestReadback(BufferHandle buffer, ReadbackCallback callback) override;
    void PumpReadbacks() override;
    int pendingReadbacks() const override { return int(_readbacks.size()); }
    double heldBackMs() const override { return _heldBackMs; }

    void SetThreadCount(int threads) override;
    int threadCount() const override { return _pool->threadCount(); }

    // Off: queued dispatches run one by one, each alone, so tests can compare the batch runners'
    // results with the plain ones. Process-wide; on by default.
    static void SetBatching(bool on);

private:
    static constexpr size_t kMaxSlots = 16;
    static constexpr size_t kQueueLength = 64;

    struct Queued {
        std::vector<Vec4> params;  // the copied parameter block; Vec4 storage keeps it 16-byte aligned
        CpuBufferView views[kMaxSlots];
        const CpuTexture* textures[kMaxSlots] = {};
    };

    struct AlignedFree {
        void operator()(std::byte* p) const;
    };
    struct BufferSlot {
        std::unique_ptr<std::byte, AlignedFree> data;
        uint32_t count = 0;
        uint32_t stride = 0;
        uint32_t generation = 0;  // odd = live
    };
    struct TextureSlot {
        std::vector<float> texels;
        CpuTexture view;
        uint32_t generation = 0;
    };
    struct Readback {
        ReadbackCallback callback;
        std::vector<float> data;
        bool hasError = false;
        uint64_t deliverAtPump = 0;
    };

    BufferSlot* live(BufferHandle h);
    const BufferSlot* live(BufferHandle h) const;
    const CpuTexture* texture(TextureHandle h) const;
    bool resolve(const DispatchCall& call, CpuBufferView* views, const CpuTexture** textures);
    void run(const KernelDesc& k, const CpuKernelContext& ctx);
    void enqueue(const DispatchCall& call);
    void flush(bool makeRoom = false);  // makeRoom: stop once something ran and the rest waits

    std::unique_ptr<WorkerPool> _pool;
    std::unique_ptr<Queued[]> _queue;  // kQueueLength entries, reused
    CpuDispatch _queued[kQueueLength];
    size_t _queuedCount = 0;
    double _heldBackMs = 0.0;
    std::vector<BufferSlot> _buffers;
    std::vector<uint32_t> _freeBuffers;
    std::vector<TextureSlot> _textures;
    std::vector<uint32_t> _freeTextures;
    std::deque<Readback> _readbacks;
    std::vector<std::vector<float>> _spareReadbackStorage;
    uint64_t _pumps = 0;
    std::vector<float> _whiteTexel;
    CpuTexture _whiteTexture;
};

}  // namespace pf
