/*
 * Turns property names into process-wide ids and keeps, for one program, tables that take an id to
 * a parameter, buffer or texture slot. The constructor builds those tables from the registered
 * description; the setters then go from id to slot to stored value, and Dispatch packs the stored
 * state into a DispatchCall for the backend. Buffers are held as borrowed handles, while textures
 * are backend copies that this code creates and must release. With no description, setters and
 * Dispatch return before they touch a table.
 */
#include "platform/compute/compute_program.h"

#include "platform/compute/compute_device.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

namespace pf {

namespace {

// The two members are inverses: an id is the index of its name in names. Entries are only added,
// so an id stays valid for the life of the process.
struct PropertyTable {
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;
};

// A function-local static is built on first use, so ids can be requested even while other static
// objects are being initialised.
PropertyTable& Properties() {
    static PropertyTable t;
    return t;
}

// Entry id of the table is set to slot; the table grows to fit.
void MapId(std::vector<int16_t>& table, int id, size_t slot) {
    // Gaps are filled with -1: mapping id 5 into an empty table makes six entries, of which 0 to 4
    // stay -1. A second mapping of the same id replaces the first.
    if (size_t(id) >= table.size()) table.resize(size_t(id) + 1, -1);
    table[size_t(id)] = int16_t(slot);
}

// Ids handed out after a table was built can lie past its end; they give -1, just like a gap.
int16_t Lookup(const std::vector<int16_t>& table, int id) {
    return id >= 0 && size_t(id) < table.size() ? table[size_t(id)] : int16_t(-1);
}

}  // namespace

int ComputeProgram::PropertyToID(std::string_view name) {
    PropertyTable& t = Properties();
    if (auto it = t.ids.find(std::string(name)); it != t.ids.end()) return it->second;
    const int id = int(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(t.names.back(), id);
    return id;
}

// The result refers into the names table, so it holds only until PropertyToID next adds a name.
const std::string& ComputeProgram::PropertyName(int id) {
    static const std::string none;
    const PropertyTable& t = Properties();
    return id >= 0 && size_t(id) < t.names.size() ? t.names[size_t(id)] : none;
}

ComputeProgram::ComputeProgram(std::string_view programName) : _name(programName) {
    // An unknown name leaves _desc null and the tables empty, which is what makes the instance
    // invalid. The description is kept by pointer, not copied.
    _desc = ComputeDevice::FindProgram(programName);
    if (!_desc) return;
    // Rounds up to whole Vec4s, so a 20-byte block gets (20 + 15) / 16 = 2 of them. Parameters
    // that are never set read as zero.
    _params.assign((_desc->paramBlockSize + 15) / 16, Vec4(0.f));
    for (size_t i = 0; i < _desc->params.size(); ++i)
        MapId(_paramOfId, PropertyToID(_desc->params[i].name), i);
    _kernels.resize(_desc->kernels.size());
    for (size_t k = 0; k < _kernels.size(); ++k) {
        const KernelDesc& kd = _desc->kernels[k];
        KernelState& ks = _kernels[k];
        // These arrays run parallel to the slot lists of the description, so one slot number
        // indexes both; Dispatch relies on that when it compares strides.
        ks.buffers.assign(kd.buffers.size(), BufferHandle{});
        ks.bufferStrides.assign(kd.buffers.size(), 0);
        ks.textures.assign(kd.textures.size(), TextureHandle{});
        ks.textureViews.assign(kd.textures.size(), TextureView{});
        for (size_t s = 0; s < kd.buffers.size(); ++s)
            MapId(ks.bufferOfId, PropertyToID(kd.buffers[s].name), s);
        for (size_t s = 0; s < kd.textures.size(); ++s)
            MapId(ks.textureOfId, PropertyToID(kd.textures[s].name), s);
    }
}

// Only textures are released; buffers belong to whoever created them.
ComputeProgram::~ComputeProgram() {
    releaseTextures();
}

// Clearing the source's _desc makes it invalid, and its emptied kernel list leaves its destructor
// no texture to release, so each handle keeps a single owner.
ComputeProgram::ComputeProgram(ComputeProgram&& o) noexcept
    : _name(std::move(o._name)),
      _desc(std::exchange(o._desc, nullptr)),
      _params(std::move(o._params)),
      _kernels(std::move(o._kernels)),
      _paramOfId(std::move(o._paramOfId)),
      _errors(o._errors),
      _ignoredSets(o._ignoredSets),
      _lastError(std::move(o._lastError)) {
}

ComputeProgram& ComputeProgram::operator=(ComputeProgram&& o) noexcept {
    if (this != &o) {
        // Must come before _kernels is overwritten, or the handles of the old textures would be
        // lost without a release.
        releaseTextures();
        _name = std::move(o._name);
        _desc = std::exchange(o._desc, nullptr);
        _params = std::move(o._params);
        _kernels = std::move(o._kernels);
        _paramOfId = std::move(o._paramOfId);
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
    // Without an initialised device there is no release call to make, so the handles are just
    // dropped.
    if (!ComputeDevice::IsInitialized()) return;
    for (auto& k : _kernels)
        for (auto& t : k.textures) {
            if (t) ComputeDevice::backend().ReleaseTexture(t);
            t = {};
        }
}

// Only the newest message is kept, while the count grows with each failure.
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

int ComputeProgram::kernelCount() const {
    return _desc ? int(_desc->kernels.size()) : 0;
}

bool ComputeProgram::GetKernelThreadGroupSizes(int kernel, uint32_t& x, uint32_t& y, uint32_t& z) const {
    // On failure x, y and z keep the values the caller gave them.
    if (!_desc || kernel < 0 || kernel >= kernelCount()) return false;
    const auto& s = _desc->kernels[size_t(kernel)].threadGroupSize;
    x = s[0];
    y = s[1];
    z = s[2];
    return true;
}

// Tells apart two kinds of miss: an id this program lacks only raises the ignored count, while a
// known id of another type is an error. The setters write only when they get a non-null result.
const ParamDesc* ComputeProgram::findParam(int id, ParamType type) {
    if (!_desc) return nullptr;
    const int16_t i = Lookup(_paramOfId, id);
    if (i < 0) {
        ++_ignoredSets;  // constants meant for another program are normal
        return nullptr;
    }
    const ParamDesc& p = _desc->params[size_t(i)];
    if (p.type == type) return &p;
    fail("parameter " + PropertyName(id) + " set with the wrong type");
    return nullptr;
}

void ComputeProgram::SetInt(int id, int value) {
    // Offsets count bytes while _params holds Vec4s, hence the cast. The type check in findParam
    // is what ties the size of the copy to the declared parameter.
    if (const ParamDesc* p = findParam(id, ParamType::Int))
        std::memcpy(reinterpret_cast<std::byte*>(_params.data()) + p->offset, &value, sizeof value);
}

void ComputeProgram::SetFloat(int id, float value) {
    if (const ParamDesc* p = findParam(id, ParamType::Float))
        std::memcpy(reinterpret_cast<std::byte*>(_params.data()) + p->offset, &value, sizeof value);
}

void ComputeProgram::SetVector(int id, Vec4 value) {
    if (const ParamDesc* p = findParam(id, ParamType::Vector))
        std::memcpy(reinterpret_cast<std::byte*>(_params.data()) + p->offset, &value, sizeof value);
}

void ComputeProgram::SetVectorArray(int id, std::span<const Vec4> values) {
    if (const ParamDesc* p = findParam(id, ParamType::VectorArray)) {
        // With a count of 8, ten values store the first eight; three values replace the first
        // three elements and leave the rest as they were.
        const size_t n = std::min<size_t>(values.size(), p->count);
        std::memcpy(reinterpret_cast<std::byte*>(_params.data()) + p->offset, values.data(),
                    n * sizeof(Vec4));
    }
}

void ComputeProgram::SetFloats(int id, std::span<const float> values) {
    if (const ParamDesc* p = findParam(id, ParamType::FloatArray)) {
        // Floats are packed four bytes apart, not one per Vec4: offset 32 with six values fills
        // bytes 32 to 55.
        const size_t n = std::min<size_t>(values.size(), p->count);
        std::memcpy(reinterpret_cast<std::byte*>(_params.data()) + p->offset, values.data(),
                    n * sizeof(float));
    }
}

void ComputeProgram::SetBuffer(int kernel, int id, const GpuBuffer* buffer) {
    if (!_desc) return;
    if (kernel < 0 || kernel >= kernelCount()) {
        fail("SetBuffer: no kernel " + std::to_string(kernel));
        return;
    }
    KernelState& ks = _kernels[size_t(kernel)];
    const int16_t s = Lookup(ks.bufferOfId, id);
    if (s < 0) {
        ++_ignoredSets;
        return;
    }
    // Handle and stride are stored together because Dispatch checks both without access to the
    // GpuBuffer. A null buffer stores the empty handle, which Dispatch refuses.
    ks.buffers[size_t(s)] = buffer ? buffer->handle() : BufferHandle{};
    ks.bufferStrides[size_t(s)] = buffer ? uint32_t(buffer->stride()) : 0;
}

void ComputeProgram::SetTexture(int kernel, int id, const TextureView& texture) {
    if (!_desc) return;
    if (kernel < 0 || kernel >= kernelCount()) {
        fail("SetTexture: no kernel " + std::to_string(kernel));
        return;
    }
    KernelState& ks = _kernels[size_t(kernel)];
    const int16_t slot = Lookup(ks.textureOfId, id);
    if (slot < 0) {
        ++_ignoredSets;
        return;
    }
    const size_t s = size_t(slot);
    const TextureView& old = ks.textureViews[s];
    // A live handle is part of the test, so a texture that could not be created is tried again on
    // the next call, even with an identical view.
    const bool same = ks.textures[s] && old.pixels == texture.pixels && old.width == texture.width &&
                      old.height == texture.height && old.format == texture.format &&
                      old.srgb == texture.srgb && old.version == texture.version;
    if (same) return;  // bound every frame; copy only what changed
    ComputeBackend& be = ComputeDevice::backend();
    // The old copy goes first, so the backend can reuse its slot for the new one.
    if (ks.textures[s]) be.ReleaseTexture(ks.textures[s]);
    ks.textures[s] = be.CreateTexture(texture);
    ks.textureViews[s] = texture;
    // A view without pixels ends up here with an empty handle and no error, which serves as a way
    // to unbind.
    if (!ks.textures[s] && texture.pixels) fail("SetTexture: unusable texture for " + PropertyName(id));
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
    // Comes after the index and sign checks but before the buffer checks, so a zero count succeeds
    // even when a buffer is unbound.
    if (groupsX == 0 || groupsY == 0 || groupsZ == 0) return true;
    if (uint64_t(groupsX) * uint64_t(groupsY) * uint64_t(groupsZ) > 0xFFFFFFFFull) {
        fail("Dispatch: too many groups");
        return false;
    }
    const KernelDesc& kd = _desc->kernels[size_t(kernel)];
    const KernelState& ks = _kernels[size_t(kernel)];
    ComputeBackend& be = ComputeDevice::backend();
    for (size_t s = 0; s < kd.buffers.size(); ++s) {
        // Liveness is asked anew for each dispatch because a buffer can be released after it was
        // bound. Textures need no such check, since an empty handle is allowed.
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
    // The call only points at this program's block. A backend that defers the work has to copy it,
    // as CpuBackend::enqueue does, because later setters change it in place.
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
