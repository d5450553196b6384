/*
 * Forwards buffer operations to the compute backend, keeping only a handle and the size it was
 * created with. Reads and writes first ask the backend whether the handle is still live, so a
 * stale one yields false.
 */
#include "platform/compute/gpu_buffer.h"

#include "platform/compute/compute_device.h"

#include <utility>

namespace pf {

GpuBuffer::GpuBuffer(int count, int stride) {
    // The 64-bit product cannot wrap: 2^30 elements of stride 4 make exactly 2^32 bytes and pass,
    // one more is refused.
    if (count <= 0 || stride <= 0 || stride % 4 != 0 ||
        uint64_t(count) * uint64_t(stride) > (uint64_t(1) << 32))
        return;
    _handle = ComputeDevice::backend().CreateBuffer(uint32_t(count), uint32_t(stride));
    // Without a handle both sizes stay 0, so sizeBytes() is 0 too.
    if (_handle) {
        _count = count;
        _stride = stride;
    }
}

GpuBuffer::~GpuBuffer() {
    Release();
}

GpuBuffer::GpuBuffer(GpuBuffer&& o) noexcept
    : _handle(std::exchange(o._handle, {})),
      _count(std::exchange(o._count, 0)),
      _stride(std::exchange(o._stride, 0)) {
}

GpuBuffer& GpuBuffer::operator=(GpuBuffer&& o) noexcept {
    if (this != &o) {
        // Frees the old storage before its handle is overwritten; the self check keeps a self-move
        // from destroying the content.
        Release();
        _handle = std::exchange(o._handle, {});
        _count = std::exchange(o._count, 0);
        _stride = std::exchange(o._stride, 0);
    }
    return *this;
}

bool GpuBuffer::IsValid() const {
    return _handle && ComputeDevice::IsInitialized() && ComputeDevice::backend().IsLive(_handle);
}

void GpuBuffer::Release() {
    // With the device shut down, the handle is only forgotten.
    if (_handle && ComputeDevice::IsInitialized()) ComputeDevice::backend().ReleaseBuffer(_handle);
    _handle = {};
    _count = 0;
    _stride = 0;
}

bool GpuBuffer::WriteBytes(size_t dstOffset, const void* src, size_t bytes) {
    if (!IsValid()) return false;
    return ComputeDevice::backend().WriteBuffer(_handle, dstOffset, src, bytes);
}

bool GpuBuffer::ReadBytes(size_t srcOffset, void* dst, size_t bytes) const {
    if (!IsValid()) return false;
    return ComputeDevice::backend().ReadBuffer(_handle, srcOffset, dst, bytes);
}

void GpuBuffer::RequestReadback(ReadbackCallback callback) const {
    // An invalid buffer still answers, with an error, through the same delayed path.
    ComputeDevice::backend().RequestReadback(_handle, std::move(callback));
}

}  // namespace pf
