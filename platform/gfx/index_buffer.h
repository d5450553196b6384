#pragma once
// IndexBuffer: a list of vertex ids for a procedural draw (32-bit, GL element array). A draw
// given one submits only the listed vertices of its procedural range, in the listed order;
// each still sees its own id as gl_VertexID. A software GL shades and sets up every submitted
// vertex on one thread, so shapes that leave vertices unused list only the ones that draw.
// Main thread only; needs a GL device (Create gives nullptr without one).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace pf {

class IndexBuffer {
public:
    static std::shared_ptr<IndexBuffer> Create();
    ~IndexBuffer();
    IndexBuffer(const IndexBuffer&) = delete;
    IndexBuffer& operator=(const IndexBuffer&) = delete;

    // Replaces the list.
    void SetData(std::span<const uint32_t> ids);
    int count() const { return _count; }
    // One past the largest id listed (0 when empty): a draw of fewer vertices is skipped.
    uint32_t idLimit() const { return _idLimit; }
    uint32_t glName() const { return _buf; }

private:
    IndexBuffer() = default;
    uint32_t _buf = 0;
    uint32_t _generation = 0;
    int _count = 0;
    uint32_t _idLimit = 0;
};

}  // namespace pf
