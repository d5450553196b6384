#pragma once
// VertexBuffer: records that a procedural draw reads as vertex attributes, one record a vertex.
// A draw given one submits its records in order (gl_VertexID counts them from 0) instead of
// building every value from storage-buffer reads: a software GL reads a storage word lane by
// lane, but fetches a vertex attribute at once, so a shape that repeats its per-shape values at
// each corner costs far less this way. The layout (attribute locations, types, offsets) is fixed
// when the buffer is made and must match the shader's `layout(location = N) in` declarations.
// Main thread only; needs a GL device (Create gives nullptr without one).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace pf {

// Float32: float, vec2..vec4; UInt32: uint, uvec2..uvec4 (read as integers, not converted).
enum class VertexAttribType : uint8_t { Float32, UInt32 };

struct VertexAttribute {
    uint32_t location;
    int components;  // 1 to 4
    VertexAttribType type;
    uint32_t offset;  // bytes into the record
};

class VertexBuffer {
public:
    // nullptr without a device, for a stride that is not positive, or for an attribute that
    // does not lie inside the record.
    static std::shared_ptr<VertexBuffer> Create(int stride, std::span<const VertexAttribute> layout);
    ~VertexBuffer();
    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;

    // Replaces the records with `count` records of stride bytes each (a new store each time,
    // so the driver need not wait for draws of the last frame that still read the old one).
    void SetData(const void* data, int count);
    int count() const { return _count; }
    int stride() const { return _stride; }
    // The vertex array that reads this buffer with its layout (0 once the device is gone).
    uint32_t vertexArray() const;

private:
    VertexBuffer() = default;
    uint32_t _buf = 0, _vao = 0;
    uint32_t _generation = 0;
    int _stride = 0;
    int _count = 0;
};

}  // namespace pf
