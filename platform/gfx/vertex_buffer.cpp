/*
 * Owns a GL buffer and the vertex array that remembers how to read it. Create checks the layout
 * and records it once, SetData refills the store, and a draw binds what vertexArray returns. The
 * device generation saved in Create gates the later GL work.
 */
#include "platform/gfx/vertex_buffer.h"

#include "platform/gfx/gl_api.h"

namespace pf {

namespace {
size_t AttribBytes(const VertexAttribute& a) {
    return size_t(a.components) * 4;  // both types are 32 bits a component
}
}  // namespace

std::shared_ptr<VertexBuffer> VertexBuffer::Create(int stride, std::span<const VertexAttribute> layout) {
    if (stride <= 0 || !GfxDevice::current()) return nullptr;
    // An attribute may end exactly at the stride but not past it: with stride 16, a vec3 at offset
    // 4 ends at 16 and passes, at offset 8 it ends at 20 and fails.
    for (const VertexAttribute& a : layout)
        if (a.components < 1 || a.components > 4 || a.offset + AttribBytes(a) > size_t(stride))
            return nullptr;
    std::shared_ptr<VertexBuffer> b(new VertexBuffer());
    b->_stride = stride;
    b->_generation = GlGeneration();
    glGenBuffers(1, &b->_buf);
    glGenVertexArrays(1, &b->_vao);
    glBindVertexArray(b->_vao);
    // Must precede the pointer calls, which store the buffer bound at that moment in the vertex
    // array.
    glBindBuffer(GL_ARRAY_BUFFER, b->_buf);
    for (const VertexAttribute& a : layout) {
        const void* offset = reinterpret_cast<const void*>(uintptr_t(a.offset));
        glEnableVertexAttribArray(a.location);
        if (a.type == VertexAttribType::UInt32)
            glVertexAttribIPointer(a.location, a.components, GL_UNSIGNED_INT, stride, offset);
        else
            glVertexAttribPointer(a.location, a.components, GL_FLOAT, GL_FALSE, stride, offset);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return b;
}

void VertexBuffer::SetData(const void* data, int count) {
    if (!_buf || !GlAlive(_generation)) return;
    // Null data counts as no records; the old store stays allocated.
    _count = data && count > 0 ? count : 0;
    if (_count == 0) return;
    glBindBuffer(GL_ARRAY_BUFFER, _buf);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(_count) * size_t(_stride)), data, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

uint32_t VertexBuffer::vertexArray() const {
    return GlAlive(_generation) ? _vao : 0;
}

VertexBuffer::~VertexBuffer() {
    if (!GlAlive(_generation)) return;
    if (_vao) glDeleteVertexArrays(1, &_vao);
    if (_buf) glDeleteBuffers(1, &_buf);
}

}  // namespace pf
