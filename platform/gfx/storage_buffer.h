#pragma once
// StorageBuffer: a structured GPU buffer (count records of stride bytes) that shaders read as a
// shader-storage block. The layout is the caller's: stride must match the std430 struct.
// uploadCount() counts SetData calls so callers can check they copy at most once per frame.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace pf {

class StorageBuffer {
public:
    // nullptr when count or stride is not positive or no device exists.
    static std::shared_ptr<StorageBuffer> Create(int count, int stride);
    // A view of a GL buffer that another facility owns (the GL compute backend's), so shaders
    // can read it where it is: binding works, SetData does nothing, destruction leaves it alone.
    // The owner must keep the buffer alive while the view is bound. nullptr for name 0.
    static std::shared_ptr<StorageBuffer> Borrow(uint32_t glName, int count, int stride);
    bool borrowed() const { return _borrowed; }
    ~StorageBuffer();
    StorageBuffer(const StorageBuffer&) = delete;
    StorageBuffer& operator=(const StorageBuffer&) = delete;

    int count() const { return _count; }
    int stride() const { return _stride; }
    size_t byteSize() const { return size_t(_count) * _stride; }
    // Copies `bytes` (clamped to the buffer) starting at record `firstRecord`. A write from
    // record 0 replaces the whole buffer: what lies past `bytes` is undefined afterwards.
    void SetData(const void* data, size_t bytes, int firstRecord = 0);
    // Copies `bytes` (clamped to the buffer) to the start in place, keeping the store: no new
    // store per write (a software GL allocates one of the buffer's size each time), but a draw
    // still queued that reads the buffer makes the GL wait. For callers that rotate buffers, so
    // the one written was last drawn frames ago.
    void Update(const void* data, size_t bytes);
    uint64_t uploadCount() const { return _uploads; }
    uint32_t glName() const { return _buf; }

private:
    StorageBuffer() = default;
    uint32_t _buf = 0;
    uint32_t _generation = 0;
    int _count = 0, _stride = 0;
    uint64_t _uploads = 0;
    bool _borrowed = false;
};

}  // namespace pf
