#pragma once
// The seam between the compute front end (GpuBuffer, ComputeProgram: validation, name
// resolution, bookkeeping) and a backend that owns the memory and runs kernels. The front end
// only calls a backend with arguments it has checked: live handles, ranges that fit, a kernel
// index in range and every buffer slot bound. Backends: CpuBackend (cpu/cpu_backend.h) and
// GlBackend (gl/gl_backend.h).
#include "platform/compute/compute_types.h"

#include <cstddef>
#include <span>

namespace pf {

struct DispatchCall {
    const ProgramDesc* program = nullptr;
    int kernel = 0;
    const std::byte* params = nullptr;        // program->paramBlockSize bytes, 16-byte aligned
    std::span<const BufferHandle> buffers;    // one per buffer slot of the kernel, all live
    std::span<const TextureHandle> textures;  // one per texture slot; a dead handle = default texture
    uint32_t groups[3] = {0, 0, 0};           // all > 0
};

class ComputeBackend {
public:
    virtual ~ComputeBackend() = default;
    virtual const char* name() const = 0;

    virtual BufferHandle CreateBuffer(uint32_t count, uint32_t stride) = 0;
    virtual void ReleaseBuffer(BufferHandle buffer) = 0;
    virtual bool IsLive(BufferHandle buffer) const = 0;
    virtual bool WriteBuffer(BufferHandle buffer, size_t offset, const void* src, size_t bytes) = 0;
    virtual bool ReadBuffer(BufferHandle buffer, size_t offset, void* dst, size_t bytes) = 0;

    virtual TextureHandle CreateTexture(const TextureView& view) = 0;  // copies the pixels
    virtual void ReleaseTexture(TextureHandle texture) = 0;

    virtual void Dispatch(const DispatchCall& call) = 0;

    // Readback in dispatch order; delivered by PumpReadbacks on a later call (see ComputeDevice).
    virtual void RequestReadback(BufferHandle buffer, ReadbackCallback callback) = 0;
    virtual void PumpReadbacks() = 0;
    virtual int pendingReadbacks() const = 0;

    // The GL buffer object behind a buffer, for drawing straight from it; 0 when the backend's
    // memory is not GL's (the CPU backend) or the handle is dead.
    virtual uint32_t GlBufferName(BufferHandle buffer) const { return 0; }
    // Kernels dispatched so far (benchmarks; backends that do not count say 0).
    virtual uint64_t dispatchCount() const { return 0; }
    // Milliseconds spent so far running dispatches that were held back and run later than their
    // Dispatch call (the CPU backend's batch queue), so that a caller timing its own step can add
    // what ran after it; 0 for backends that hold nothing back.
    virtual double heldBackMs() const { return 0.0; }

    // Parallelism of backends that run on the CPU; others ignore it.
    virtual void SetThreadCount(int threads) {}
    virtual int threadCount() const { return 1; }
};

}  // namespace pf
