#include "render/ptcl_gl_buffer.h"

#include "platform/compute/compute_device.h"
#include "platform/compute/gpu_buffer.h"

#include <cstring>

namespace {
// A prime far above any particle count: multiplying by it is a bijection modulo every count
// that it does not divide, and it scatters neighbouring identities across the whole range.
constexpr uint64_t kScramble = 2654435761ull;
}  // namespace

int PtclGlBuffer::SlotOf(uint32_t ptclIdx, int count) {
    if (count <= 0) return -1;
    return int((uint64_t(ptclIdx) * kScramble) % uint64_t(count));
}

bool PtclGlBuffer::syncDirect(const pf::GpuBuffer* src) {
    const uint32_t name = pf::ComputeDevice::backend().GlBufferName(src->handle());
    if (name == 0) return false;
    for (const auto& v : _views) {
        if (v->glName() == name && v->count() == src->count()) {
            _view = v;
            return true;
        }
    }
    if (_views.size() >= 4) _views.erase(_views.begin());  // buffers the solver made before
    _view = pf::StorageBuffer::Borrow(name, src->count(), src->stride());
    if (!_view) return false;
    _views.push_back(_view);
    return true;
}

bool PtclGlBuffer::Sync(const pf::GpuBuffer* src, int64_t frame) {
    if (!src || !src->IsValid() || src->stride() != int(sizeof(PtclDataStruct))) return false;
    _direct = syncDirect(src);
    if (_direct) return true;
    const int n = src->count();
    if (frame == _frame && _buf && _buf->count() == n) return true;
    if (!_buf || _buf->count() != n) {
        _buf = pf::StorageBuffer::Create(n, int(sizeof(PtclDataStruct)));
        if (!_buf) return false;
    }
    _raw.resize(size_t(n));
    if (!src->ReadBytes(0, _raw.data(), _raw.size() * sizeof(PtclDataStruct))) return false;
    _ordered.assign(size_t(n), PtclDataStruct{});  // size 0: not drawn
    for (const PtclDataStruct& rec : _raw) {
        if (rec.ptclIdx >= uint32_t(n)) continue;
        _ordered[size_t(SlotOf(rec.ptclIdx, n))] = rec;
    }
    _buf->SetData(_ordered.data(), _ordered.size() * sizeof(PtclDataStruct));
    ++_uploads;
    _frame = frame;
    return true;
}

void PtclGlBuffer::Release() {
    _buf.reset();
    _views.clear();
    _view.reset();
    _direct = false;
    _raw = {};
    _ordered = {};
    _frame = -1;
}
