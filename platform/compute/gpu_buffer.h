#pragma once
// GpuBuffer: a structured compute buffer of `count` elements of `stride` bytes.
//
// Ownership: the object owns its backend storage; destroying it or calling Release() frees the
// storage at once (Release is idempotent). A released or invalid buffer makes every call a quiet
// no-op that reports failure, and a program that still has it bound refuses to dispatch.
// Threading: main thread only. Data written with SetData is visible to every later dispatch.
// Readback: RequestReadback snapshots the content in dispatch order and delivers it on the main
// thread from ComputeDevice::PumpReadbacks(), never before the next frame (see compute_device.h).
#include "platform/compute/compute_types.h"

#include <cstddef>
#include <span>
#include <type_traits>
#include <vector>

namespace pf {

class GpuBuffer {
public:
    GpuBuffer() = default;  // invalid
    // count ≥ 1 and stride a positive multiple of 4; anything else gives an invalid buffer.
    GpuBuffer(int count, int stride);
    ~GpuBuffer();
    GpuBuffer(const GpuBuffer&) = delete;
    GpuBuffer& operator=(const GpuBuffer&) = delete;
    GpuBuffer(GpuBuffer&& o) noexcept;
    GpuBuffer& operator=(GpuBuffer&& o) noexcept;

    int count() const { return _count; }
    int stride() const { return _stride; }
    size_t sizeBytes() const { return size_t(_count) * size_t(_stride); }
    bool IsValid() const;  // created and not released (and the device was not shut down since)
    void Release();
    BufferHandle handle() const { return _handle; }

    // Writes elements of T. The whole array from element 0, or n elements from data[srcStart]
    // to element dstStart of this buffer (element = sizeof(T) bytes, normally the stride).
    // Returns false, writing nothing, when the range does not fit.
    template <class T>
    bool SetData(std::span<const T> data) {
        return SetData(data, 0, 0, int(data.size()));
    }
    template <class T>
    bool SetData(const std::vector<T>& data) {
        return SetData(std::span<const T>(data));
    }
    template <class T>
    bool SetData(const std::vector<T>& data, int srcStart, int dstStart, int n) {
        return SetData(std::span<const T>(data), srcStart, dstStart, n);
    }
    template <class T>
    bool SetData(std::span<const T> data, int srcStart, int dstStart, int n) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (srcStart < 0 || dstStart < 0 || n < 0 || size_t(srcStart) + size_t(n) > data.size()) return false;
        return WriteBytes(size_t(dstStart) * sizeof(T), data.data() + srcStart, size_t(n) * sizeof(T));
    }

    // Synchronous read of the whole content (or its first out.size() elements); for tests and
    // tools, never for the frame loop. Returns false when the buffer is invalid or too small.
    template <class T>
    bool GetData(std::span<T> out) const {
        static_assert(std::is_trivially_copyable_v<T>);
        return ReadBytes(0, out.data(), out.size() * sizeof(T));
    }
    template <class T>
    std::vector<T> GetData() const {
        std::vector<T> out(sizeBytes() / sizeof(T));
        if (!GetData(std::span<T>(out))) out.clear();
        return out;
    }

    // Asynchronous readback of the whole buffer as floats. The callback runs on the main thread
    // from ComputeDevice::PumpReadbacks(); with hasError when the buffer is invalid. The callback
    // must not assume its requester still lives: capture a checked handle, not a raw pointer.
    void RequestReadback(ReadbackCallback callback) const;

    bool WriteBytes(size_t dstOffset, const void* src, size_t bytes);
    bool ReadBytes(size_t srcOffset, void* dst, size_t bytes) const;

private:
    BufferHandle _handle;
    int _count = 0;
    int _stride = 0;
};

}  // namespace pf
