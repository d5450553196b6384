#pragma once
// What a CPU kernel sees. A kernel entry point runs one whole thread group: it loops over the
// group's threads itself, so group-shared memory is a local array and a group barrier is the end
// of a loop. Groups of one dispatch run in any order and on any worker, possibly at the same time:
// a group writes only the elements it owns. Dispatches are separated by a full barrier.
//
// Buffers are indexed in the order of the kernel's KernelDesc::buffers, textures in the order of
// KernelDesc::textures. Every buffer view is live for the whole dispatch; a kernel still checks
// element indices against `count`, because dispatch sizes come from the caller.
#include "platform/compute/compute_types.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace pf {

struct CpuBufferView {
    std::byte* data = nullptr;
    uint32_t count = 0;
    uint32_t stride = 0;

    template <class T>
    T* as() const {
        return reinterpret_cast<T*>(data);
    }
};

// RGBA float texels, row-major, row 0 at v = 0; already linear.
struct CpuTexture {
    const float* texels = nullptr;
    int width = 0;
    int height = 0;

    // Bilinear sample with clamp-to-edge addressing; u, v in texture space 0..1 (NaN → 0).
    Vec4 SampleBilinear(float u, float v) const {
        u = u > 0.f ? (u < 1.f ? u : 1.f) : 0.f;
        v = v > 0.f ? (v < 1.f ? v : 1.f) : 0.f;
        // Shifted by one texel so truncation is floor; the clamp above keeps the index in range.
        const float fx = u * float(width) + 0.5f, fy = v * float(height) + 0.5f;
        const int ix = int(fx), iy = int(fy);
        const float tx = fx - float(ix), ty = fy - float(iy);
        const int x0 = ix > 0 ? ix - 1 : 0, x1 = ix < width ? ix : width - 1;
        const int y0 = iy > 0 ? iy - 1 : 0, y1 = iy < height ? iy : height - 1;
        const float* r0 = texels + size_t(y0) * size_t(width) * 4;
        const float* r1 = texels + size_t(y1) * size_t(width) * 4;
        Vec4 out;
        for (int c = 0; c < 4; ++c) {
            const float a = r0[x0 * 4 + c] + (r0[x1 * 4 + c] - r0[x0 * 4 + c]) * tx;
            const float b = r1[x0 * 4 + c] + (r1[x1 * 4 + c] - r1[x0 * 4 + c]) * tx;
            out[c] = a + (b - a) * ty;
        }
        return out;
    }
};

struct CpuKernelContext {
    const std::byte* params = nullptr;  // the program's parameter block, 16-byte aligned
    const CpuBufferView* buffers = nullptr;
    const CpuTexture* const* textures = nullptr;  // never null entries
    uint32_t groups[3] = {0, 0, 0};

    template <class P>
    const P& Params() const {
        return *reinterpret_cast<const P*>(params);
    }
};

// A dispatch of a batched program (ProgramDesc::cpuBatch) as the backend queued it: the
// parameter block is a copy made at Dispatch, the views are those of the buffers bound then.
struct CpuDispatch {
    const ProgramDesc* program = nullptr;
    int kernel = 0;
    uint32_t bufferCount = 0;
    CpuKernelContext ctx;
};

// A batched program's runner (CpuBatchFn, compute_types.h). The backend queues the dispatches of every
// batched program in order and, before anything else can see their buffers (an unbatched program's dispatch,
// a buffer read or write, a readback), hands the queue from one of this program's dispatches on to this
// function. It may run a prefix of the queue in any way whose every result is bit-identical to running those
// dispatches one by one with a barrier between them, on the given pool, and returns how many it ran; for 0
// the backend runs the first one alone. A runner may call the pool's ParallelFor; it runs on the thread that
// dispatched.

}  // namespace pf
