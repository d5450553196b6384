#pragma once
// The GL backend: buffers are shader-storage buffers, kernels are GLSL compute shaders, run on
// the GL context that is current when the backend is made (desktop GL 4.3 core or GLES 3.1).
//
// Kernels: a program's source is shaders/glsl/<name in snake case>.glsl ("GridCS" →
// grid_cs.glsl, "PtclRotationCS" → ptcl_rotation_cs.glsl), found through the shader library. It
// is plain GLSL without #version; each kernel compiles it once with KERNEL_<kernel name>
// defined and the kernel's thread-group size as its local size, so group sizes cannot drift from
// the description. A kernel declares its buffers with binding = the slot's index in the kernel
// description and its textures with the slot's index as the unit; a compile checks the
// bindings. Parameters are uniforms of the same names, resolved once when the kernel compiles;
// a dispatch sends those whose value changed since that kernel's last dispatch. A program's
// kernels compile on its first dispatch (or in Prepare), after a check against the context's
// limits; a kernel that does not build is remembered, counted in failedKernels() and skipped.
//
// Order: every dispatch ends with a memory barrier, so the next dispatch, a buffer update, a
// readback copy or a draw that reads the buffer sees its writes (the barrier between
// dispatches of the compute contract).
//
// Readback: the request copies the buffer into a staging buffer and sets a fence; the pump
// delivers, in request order, what is both at least one pump old and signalled, mapping the
// staging buffer only then, so the frame never waits for the GPU. ReadBuffer (tests and tools)
// does wait.
//
// Lifetime: GL names belong to the device that was current at creation; when that device is
// gone the backend drops its names without deleting them. Main thread only.
#include "platform/compute/compute_backend.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace pf {

// What the context offers that the kernels and the particle drawing rely on, with the GLES 3.1
// minimums they are held against.
struct GlComputeLimits {
    bool es = false;
    int maxComputeStorageBlocks = 0;         // GLES 3.1 guarantees 4
    int maxCombinedStorageBlocks = 0;        // 4
    int maxVertexStorageBlocks = 0;          // 0: the particle pass needs at least 1
    int maxComputeInvocations = 0;           // 128
    int maxComputeGroupSize[3] = {0, 0, 0};  // 128, 128, 64
    int maxComputeSharedBytes = 0;           // 16384
    int maxTextureUnits = 0;                 // compute texture image units, 16
    int64_t maxStorageBlockBytes = 0;        // 2^27
};
GlComputeLimits QueryGlComputeLimits();
// The least a GLES 3.1 driver must offer: a phone may give no more than this.
GlComputeLimits Gles31MinimumLimits();
// Why a kernel cannot run within the limits ("" when it can): storage blocks, texture units,
// group size. A context that falls short refuses the kernel before compiling it.
std::string KernelLimitShortfall(const KernelDesc& kernel, const GlComputeLimits& limits);

class GlBackend final : public ComputeBackend {
public:
    // nullptr (with *error) when no GL context with compute shaders is current.
    static std::unique_ptr<GlBackend> Create(std::string* error = nullptr);
    ~GlBackend() override;

    const char* name() const override { return "gl"; }

    BufferHandle CreateBuffer(uint32_t count, uint32_t stride) override;
    void ReleaseBuffer(BufferHandle buffer) override;
    bool IsLive(BufferHandle buffer) const override;
    bool WriteBuffer(BufferHandle buffer, size_t offset, const void* src, size_t bytes) override;
    bool ReadBuffer(BufferHandle buffer, size_t offset, void* dst, size_t bytes) override;
    uint32_t GlBufferName(BufferHandle buffer) const override;

    TextureHandle CreateTexture(const TextureView& view) override;
    void ReleaseTexture(TextureHandle texture) override;

    void Dispatch(const DispatchCall& call) override;

    void RequestReadback(BufferHandle buffer, ReadbackCallback callback) override;
    void PumpReadbacks() override;
    int pendingReadbacks() const override { return int(_readbacks.size()); }

    // Compiles every kernel of a program now; false when one does not compile (see lastError).
    bool Prepare(const ProgramDesc& program);
    const GlComputeLimits& limits() const { return _limits; }
    uint64_t dispatchCount() const override { return _dispatches; }
    int liveBuffers() const;
    int liveTextures() const;
    int compiledKernels() const;
    int failedKernels() const { return _failedKernels; }
    const std::string& lastError() const { return _lastError; }

private:
    struct BufferSlot {
        uint32_t gl = 0;
        uint32_t count = 0, stride = 0;
        uint32_t generation = 0;  // 0 = free
    };
    struct TextureSlot {
        uint32_t gl = 0;
        uint32_t generation = 0;
    };
    struct Kernel {
        uint32_t program = 0;             // 0: did not compile
        std::vector<int> paramLocations;  // by ParamDesc index; -1 = not used by this kernel
        std::vector<std::byte> uploaded;  // the parameter block as last uploaded; empty = never
    };
    struct Staging {
        uint32_t gl = 0;
        size_t bytes = 0;
    };
    struct Readback {
        ReadbackCallback callback;
        Staging staging;
        void* fence = nullptr;
        size_t bytes = 0;
        bool hasError = false;
        uint64_t deliverAtPump = 0;
    };

    GlBackend() = default;
    BufferSlot* live(BufferHandle h);
    const BufferSlot* live(BufferHandle h) const;
    bool alive() const;
    Kernel& kernel(const ProgramDesc& program, int index);
    Kernel compile(const ProgramDesc& program, int index);
    void uploadParams(const ProgramDesc& program, Kernel& k, const std::byte* block) const;
    Staging takeStaging(size_t bytes);
    void deliver(Readback& r);

    uint32_t _deviceGeneration = 0;
    GlComputeLimits _limits;
    std::vector<BufferSlot> _buffers;
    std::vector<uint32_t> _freeBuffers;
    std::vector<TextureSlot> _textures;
    std::vector<uint32_t> _freeTextures;
    uint32_t _whiteTexture = 0;
    // Compiled kernels by program description and kernel index.
    std::unordered_map<const ProgramDesc*, std::vector<Kernel>> _kernels;
    std::deque<Readback> _readbacks;
    std::vector<Staging> _spareStaging;
    std::vector<float> _readbackData;
    uint64_t _pumps = 0;
    uint64_t _dispatches = 0;
    int _failedKernels = 0;
    std::string _lastError;
};

// The source file of a program: "GridCS" → "grid_cs.glsl".
std::string GlKernelFileName(const std::string& programName);

}  // namespace pf
