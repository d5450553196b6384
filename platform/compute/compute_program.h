#pragma once
// ComputeProgram: a set of named kernels that share named parameters, as registered with the
// ComputeDevice under a program name (the CPU programs live in shaders/cpu).
//
// Every instance keeps its own parameter block and bindings. Set* calls write the value into the
// block (parameters are shared by all kernels of the program); buffers and textures are bound per
// kernel. Dispatch validates, then hands the backend the block and the resolved slots: no name is
// looked up during a dispatch and nothing is allocated.
//
// Names are turned into small integer ids once (PropertyToID, one table for every program, like
// Shader::PropertyToID); the id overloads are what per-frame code calls, a table lookup each. The
// string overloads convert the name on every call and are meant for set-up and tests.
//
// Failure values instead of exceptions: an unknown program gives an invalid instance whose calls
// do nothing; FindKernel gives -1 for an unknown name; Set* with an unknown name is ignored (a
// program may be handed constants meant for another); Dispatch refuses (returns false and counts
// an error) when the kernel index is bad or a buffer slot of the kernel is unbound, released or
// of the wrong stride. An unbound texture samples as opaque white.
// Threading: main thread only. Dispatches execute in issue order; on the CPU backend a dispatch
// has finished when Dispatch returns.
#include "platform/compute/compute_types.h"
#include "platform/compute/gpu_buffer.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

class ComputeProgram {
public:
    ComputeProgram() = default;  // invalid
    explicit ComputeProgram(std::string_view programName);
    ~ComputeProgram();
    ComputeProgram(const ComputeProgram&) = delete;
    ComputeProgram& operator=(const ComputeProgram&) = delete;
    ComputeProgram(ComputeProgram&&) noexcept;
    ComputeProgram& operator=(ComputeProgram&&) noexcept;

    // nullptr when no program of that name is registered.
    static std::unique_ptr<ComputeProgram> Load(std::string_view programName);

    bool IsValid() const { return _desc != nullptr; }
    const std::string& name() const { return _name; }

    int FindKernel(std::string_view kernelName) const;  // -1 when unknown
    bool HasKernel(std::string_view kernelName) const { return FindKernel(kernelName) >= 0; }
    int kernelCount() const;
    bool GetKernelThreadGroupSizes(int kernel, uint32_t& x, uint32_t& y, uint32_t& z) const;

    // The id of a parameter, buffer or texture name (the same id in every program); never fails.
    static int PropertyToID(std::string_view name);
    static const std::string& PropertyName(int id);  // "" for an id never handed out

    void SetInt(int id, int value);
    void SetFloat(int id, float value);
    void SetVector(int id, Vec4 value);
    void SetVectorArray(int id, std::span<const Vec4> values);  // extra values dropped
    void SetFloats(int id, std::span<const float> values);
    void SetInt(std::string_view name, int value) { SetInt(PropertyToID(name), value); }
    void SetFloat(std::string_view name, float value) { SetFloat(PropertyToID(name), value); }
    void SetVector(std::string_view name, Vec4 value) { SetVector(PropertyToID(name), value); }
    void SetVectorArray(std::string_view name, std::span<const Vec4> values) {
        SetVectorArray(PropertyToID(name), values);
    }
    void SetFloats(std::string_view name, std::span<const float> values) {
        SetFloats(PropertyToID(name), values);
    }

    // nullptr unbinds. The program keeps the buffer's handle, not the object: releasing the
    // buffer afterwards makes later dispatches of that kernel refuse instead of reading freed memory.
    void SetBuffer(int kernel, int id, const GpuBuffer* buffer);
    void SetBuffer(int kernel, int id, const GpuBuffer& buffer) { SetBuffer(kernel, id, &buffer); }
    void SetBuffer(int kernel, std::string_view name, const GpuBuffer* buffer) {
        SetBuffer(kernel, PropertyToID(name), buffer);
    }
    void SetBuffer(int kernel, std::string_view name, const GpuBuffer& buffer) {
        SetBuffer(kernel, PropertyToID(name), &buffer);
    }
    void SetTexture(int kernel, int id, const TextureView& texture);
    void SetTexture(int kernel, std::string_view name, const TextureView& texture) {
        SetTexture(kernel, PropertyToID(name), texture);
    }

    // Thread-group counts; a count of 0 on any axis dispatches nothing (and succeeds).
    bool Dispatch(int kernel, int groupsX, int groupsY, int groupsZ);

    // Diagnostics for tests and the developer tools.
    int errorCount() const { return _errors; }
    int ignoredSetCount() const { return _ignoredSets; }
    const std::string& lastError() const { return _lastError; }

private:
    struct KernelState {
        std::vector<BufferHandle> buffers;
        std::vector<uint32_t> bufferStrides;  // stride of the bound buffer, checked at dispatch
        std::vector<TextureHandle> textures;
        std::vector<TextureView> textureViews;  // what was copied, to skip re-copies
        std::vector<int16_t> bufferOfId;        // property id -> buffer slot, -1 when none
        std::vector<int16_t> textureOfId;       // property id -> texture slot, -1 when none
    };

    const ParamDesc* findParam(int id, ParamType type);
    void fail(std::string message);
    void releaseTextures();

    std::string _name;
    const ProgramDesc* _desc = nullptr;
    std::vector<Vec4> _params;  // the parameter block; Vec4 storage keeps it 16-byte aligned
    std::vector<KernelState> _kernels;
    std::vector<int16_t> _paramOfId;  // property id -> index into the description's params, -1 when none
    int _errors = 0;
    int _ignoredSets = 0;
    std::string _lastError;
};

}  // namespace pf
