#include "platform/gfx/index_buffer.h"

#include "platform/gfx/gl_api.h"

#include <algorithm>

namespace pf {

std::shared_ptr<IndexBuffer> IndexBuffer::Create() {
    if (!GfxDevice::current()) return nullptr;
    std::shared_ptr<IndexBuffer> b(new IndexBuffer());
    b->_generation = GlGeneration();
    glGenBuffers(1, &b->_buf);
    return b;
}

void IndexBuffer::SetData(std::span<const uint32_t> ids) {
    if (!_buf || !GlAlive(_generation)) return;
    _count = int(ids.size());
    _idLimit = 0;
    for (uint32_t id : ids) _idLimit = std::max(_idLimit, id + 1);
    if (ids.empty()) return;
    // Uploaded through the copy target: the element binding is vertex-array state. A new store
    // each time, so the driver need not wait for draws of the last frame that still read it.
    glBindBuffer(GL_COPY_WRITE_BUFFER, _buf);
    glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(ids.size_bytes()), ids.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

IndexBuffer::~IndexBuffer() {
    if (_buf && GlAlive(_generation)) glDeleteBuffers(1, &_buf);
}

}  // namespace pf
