#pragma once
// Plain value types shared by the compute front end (GpuBuffer, ComputeProgram), the backends and
// the programs that register themselves (shaders/).
//
// A program is described once by a ProgramDesc: its parameters (names, types and byte offsets in a
// flat parameter block shared by all its kernels) and its kernels (name, thread-group size, the
// buffer and texture slots each kernel binds by name, and the entry point of each backend). The
// front end resolves every name to a slot when a Set* call is made, so a dispatch only hands the
// backend a parameter block and arrays of slots.
#include "platform/base/types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace pf {

struct CpuKernelContext;  // platform/compute/cpu/cpu_kernel.h
struct CpuDispatch;
class WorkerPool;
using CpuKernelFn = void (*)(const CpuKernelContext& ctx, uint32_t groupX, uint32_t groupY, uint32_t groupZ);
using CpuBatchFn = size_t (*)(std::span<const CpuDispatch> queue, WorkerPool& pool);

// A buffer or texture as the backend knows it: a slot index plus a generation, so a handle kept
// after its buffer was released (or after the device was shut down) is recognised as dead.
struct BufferHandle {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 = none
    explicit operator bool() const { return generation != 0; }
    bool operator==(const BufferHandle&) const = default;
};
struct TextureHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    bool operator==(const TextureHandle&) const = default;
};

enum class ParamType : uint8_t { Int, Float, Vector, VectorArray, FloatArray };

struct ParamDesc {
    const char* name;
    ParamType type;
    uint32_t offset;     // byte offset in the parameter block (Vector/VectorArray: 16-byte aligned)
    uint32_t count = 1;  // elements of an array; 1 otherwise
};

enum class BufferAccess : uint8_t { Read, ReadWrite };

struct BufferSlotDesc {
    const char* name;
    uint32_t stride;  // required element stride in bytes; 0 accepts any
    BufferAccess access;
};

struct TextureSlotDesc {
    const char* name;
};

struct KernelDesc {
    const char* name;
    uint32_t threadGroupSize[3];
    std::vector<BufferSlotDesc> buffers;
    std::vector<TextureSlotDesc> textures;
    CpuKernelFn cpu = nullptr;  // entry point of the CPU backend
    // CPU backend: the fewest groups worth giving a thread. Kernels whose groups are tiny (or
    // that shuffle data between groups, like a transpose) run on fewer threads, down to the
    // calling thread alone, instead of paying for the hand-over and the cache traffic.
    uint32_t minGroupsPerThread = 1;
};

struct ProgramDesc {
    std::string name;
    uint32_t paramBlockSize = 0;  // bytes; a multiple of 16
    std::vector<ParamDesc> params;
    std::vector<KernelDesc> kernels;
    // CPU backend: when set, the program's dispatches are queued and handed to this function
    // together (see CpuBatchFn in cpu/cpu_kernel.h).
    CpuBatchFn cpuBatch = nullptr;
};

// Pixels a kernel samples. The pixels are copied when the view is bound (SetTexture), so the
// caller's memory only has to live for that call. Row 0 is v = 0 (the bottom row, GL convention).
enum class TexelFormat : uint8_t { RGBA8, RGBAFloat };

struct TextureView {
    int width = 0;
    int height = 0;
    TexelFormat format = TexelFormat::RGBA8;
    const void* pixels = nullptr;
    bool srgb = false;     // RGBA8 texels are sRGB-encoded and are decoded to linear when sampled
    uint64_t version = 0;  // bump when the pixels change in place; same pointer+version = no re-copy
};

// What a readback delivers: either hasError, or the whole buffer as 32-bit floats. The span is
// valid only during the callback.
struct ReadbackResult {
    bool hasError = false;
    std::span<const float> data;
};
using ReadbackCallback = std::function<void(const ReadbackResult&)>;

}  // namespace pf
