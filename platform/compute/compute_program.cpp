#include "platform/compute/compute_program.h"

#include "platform/compute/compute_device.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace pf {

ComputeProgram::ComputeProgram(std::string_view programName) : _name(programName) {
    _desc = ComputeDevice::FindProgram(programName);
    if (!_desc) return;
    _params.assign((_desc->paramBlockSize + 15) / 16, Vec4(0.f));
    _kernels.resize(_desc->kernels.size());
    for (size_t k = 0; k < _kernels.size(); ++k) {
        const KernelDesc& kd = _desc->kernels[k];
        _kernels[k].buffers.assign(kd.buffers.size(), BufferHandle{});
        _kernels[k].bufferStrides.assign(kd.buffers.size(), 0);
        _kernels[k].textures.assign(kd.textures.size(), TextureHandle{});
        _kernels[k].textureViews.assign(kd.textures.size(), TextureView{});
    }
}

ComputeProgram::~ComputeProgram() { releaseTextures(); }

ComputeProgram::ComputeProgram(ComputeProgram&& o) noexcept
    : _name(std::move(o._name)),
      _desc(std::exchange(o._desc, nullptr)),
      _params(std::move(o._params)),
      _kernels(std::move(o._kernels)),
      _errors(o._errors),
      _ignoredSets(o._ignoredSets),
      _lastError(std::move(o._lastError)) {}

ComputeProgram& ComputeProgram::operator=(ComputeProgram&& o) noexcept {
    if (this != &o) {
        releaseTextures();
        _name = std::move(o._name);
        _desc = std::exchange(o._desc, nullptr);
        _params = std::move(o._params);
        _kernels = std::move(o._kernels);
        _errors = o._errors;
        _ignoredSets = o._ignoredSets;
        _lastError = std::move(o._lastError);
    }
    return *this;
}

std::unique_ptr<ComputeProgram> ComputeProgram::Load(std::string_view programName) {
    auto p = std::make_unique<ComputeProgram>(programName);
    if (!p->IsValid()) return nullptr;
    return p;
}

void ComputeProgram::releaseTextures() {
    if (!ComputeDevice::IsInitialized()) return;
    for (auto& k : _kernels)
        for (auto& t : k.textures) {
            if (t) ComputeDevice::backend().ReleaseTexture(t);
            t = {};
        }
}

void ComputeProgram::fail(std::string message) {
    ++_errors;
    _lastError = std::move(message);
}

int ComputeProgram::FindKernel(std::string_view kernelName) const {
    if (!_desc) return -1;
    for (size_t k = 0; k < _desc->kernels.size(); ++k)
        if (kernelName == _desc->kernels[k].name) return int(k);
    return -1;
}

int ComputeProgram::kernelCount() const { return _desc ? int(_desc->kernels.size()) : 0; }

bool ComputeProgram::GetKernelThreadGroupSizes(int kernel, uint32_t& x, uint32_t& y, uint32_t& z) const {
    if (!_desc || kernel < 0 || kernel >= kernelCount()) return false;
    const auto& s = _desc->kernels[size_t(kernel)].threadGroupSize;
    x = s[0];
    y = s[1];
    z = s[2];
    return true;
}

const ParamDesc* ComputeProgram::findParam(std::string_view name, ParamType type) {
    if (!_desc) return nullptr;
    for (const ParamDesc& p : _desc->params) {
        if (name == p.name) {
            if (p.type == type) return &p;
            fail("parameter " + std::string(name) + " set with the wrong type");
            return nullptr;
        }
    }
    ++_ignoredSets;  // constants meant for another program are normal
    return nullptr;
}

void ComputeProgram::SetInt(std::string_view name, int value) {
    if (const ParamDesc* p = findParam(name, ParamType::Int))
        std::memcpy(reinterpret_cast<std::byte*>(_params.data()) + p->offset, &value, sizeof value);
}

void ComputeProgram::SetFloat(std::string_view name, float value) {
    if (const ParamDesc* p = findParam(name, ParamType::Float))
        std::memcpy(reinterpret_cast<std::byte*>(_params.data()) + p->offset, &value, sizeof value);
}

void ComputeProgram::SetVector(std::string_view name, Vec4 value) {
    if (const ParamDesc* p = findParam(name, ParamType::Vector))
        std::memcpy(reinterpret_cast<std::byte*>(_params.data()) + p->offset, &value, sizeof value);
}

void ComputeProgram::SetVectorArray(std::string_view name, std::span<const Vec4> values) {
    if (const ParamDesc* p = findParam(name, ParamType::VectorArray)) {
        const size_t n = std::min<size_t>(values.size(), p->count);
        std::memcpy(reinterpret_cast<std::byte*>(_params.data()) + p->offset, values.data(), n * sizeof(Vec4));
    }
}

void ComputeProgram::SetFloats(std::string_view name, std::span<const float> values) {
    if (const ParamDesc* p = findParam(name, ParamType::FloatArray)) {
        const size_t n = std::min<size_t>(values.size(), p->count);
        std::memcpy(reinterpret_cast<std::byte*>(_params.data()) + p->offset, values.data(), n * sizeof(float));
    }
}

void ComputeProgram::SetBuffer(int kernel, std::string_view name, const GpuBuffer* buffer) {
    if (!_desc) return;
    if (kernel < 0 || kernel >= kernelCount()) {
        fail("SetBuffer: no kernel " + std::to_string(kernel));
        return;
    }
    const KernelDesc& kd = _desc->kernels[size_t(kernel)];
    for (size_t s = 0; s < kd.buffers.size(); ++s) {
        if (name != kd.buffers[s].name) continue;
        _kernels[size_t(kernel)].buffers[s] = buffer ? buffer->handle() : BufferHandle{};
        _kernels[size_t(kernel)].bufferStrides[s] = buffer ? uint32_t(buffer->stride()) : 0;
        return;
    }
    ++_ignoredSets;
}

void ComputeProgram::SetTexture(int kernel, std::string_view name, const TextureView& texture) {
    if (!_desc) return;
    if (kernel < 0 || kernel >= kernelCount()) {
        fail("SetTexture: no kernel " + std::to_string(kernel));
        return;
    }
    const KernelDesc& kd = _desc->kernels[size_t(kernel)];
    KernelState& ks = _kernels[size_t(kernel)];
    for (size_t s = 0; s < kd.textures.size(); ++s) {
        if (name != kd.textures[s].name) continue;
        const TextureView& old = ks.textureViews[s];
        const bool same = ks.textures[s] && old.pixels == texture.pixels && old.width == texture.width &&
                          old.height == texture.height && old.format == texture.format && old.srgb == texture.srgb &&
                          old.version == texture.version;
        if (same) return;  // bound every frame; copy only what changed
        ComputeBackend& be = ComputeDevice::backend();
        if (ks.textures[s]) be.ReleaseTexture(ks.textures[s]);
        ks.textures[s] = be.CreateTexture(texture);
        ks.textureViews[s] = texture;
        if (!ks.textures[s] && texture.pixels) fail("SetTexture: unusable texture for " + std::string(name));
        return;
    }
    ++_ignoredSets;
}

bool ComputeProgram::Dispatch(int kernel, int groupsX, int groupsY, int groupsZ) {
    if (!_desc) return false;
    if (kernel < 0 || kernel >= kernelCount()) {
        fail("Dispatch: no kernel " + std::to_string(kernel));
        return false;
    }
    if (groupsX < 0 || groupsY < 0 || groupsZ < 0) {
        fail("Dispatch: negative group count");
        return false;
    }
    if (groupsX == 0 || groupsY == 0 || groupsZ == 0) return true;
    if (uint64_t(groupsX) * uint64_t(groupsY) * uint64_t(groupsZ) > 0xFFFFFFFFull) {
        fail("Dispatch: too many groups");
        return false;
    }
    const KernelDesc& kd = _desc->kernels[size_t(kernel)];
    const KernelState& ks = _kernels[size_t(kernel)];
    ComputeBackend& be = ComputeDevice::backend();
    for (size_t s = 0; s < kd.buffers.size(); ++s) {
        if (!be.IsLive(ks.buffers[s])) {
            fail(std::string(kd.name) + ": buffer " + kd.buffers[s].name + " is not bound to a live buffer");
            return false;
        }
        if (kd.buffers[s].stride != 0 && ks.bufferStrides[s] != kd.buffers[s].stride) {
            fail(std::string(kd.name) + ": buffer " + kd.buffers[s].name + " has stride " +
                 std::to_string(ks.bufferStrides[s]) + ", expected " + std::to_string(kd.buffers[s].stride));
            return false;
        }
    }
    DispatchCall call;
    call.program = _desc;
    call.kernel = kernel;
    call.params = reinterpret_cast<const std::byte*>(_params.data());
    call.buffers = ks.buffers;
    call.textures = ks.textures;
    call.groups[0] = uint32_t(groupsX);
    call.groups[1] = uint32_t(groupsY);
    call.groups[2] = uint32_t(groupsZ);
    be.Dispatch(call);
    return true;
}

}  // namespace pf
