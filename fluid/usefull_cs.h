#pragma once
// Buffer helpers of the fluid. A buffer slot is a std::unique_ptr<pf::GpuBuffer>: empty means
// "no buffer". Releasing goes only through ReleaseBuf, so releasing twice is harmless, and ping-pong
// pairs swap the slots, never the buffers' contents.
#include "platform/compute/gpu_buffer.h"

#include <memory>
#include <utility>

using GpuBufferPtr = std::unique_ptr<pf::GpuBuffer>;

struct UsefullCS {
    static void ReleaseBuf(GpuBufferPtr& buf) {
        if (!buf) return;
        buf->Release();
        buf.reset();
    }
    static void SwapBuffer(GpuBufferPtr& ping, GpuBufferPtr& pong) { std::swap(ping, pong); }
    static GpuBufferPtr MakeBuf(int count, int stride) { return std::make_unique<pf::GpuBuffer>(count, stride); }
};
