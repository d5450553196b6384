#include "platform/gfx/storage_buffer.h"

#include "platform/gfx/gl_api.h"

#include <algorithm>

namespace pf {

std::shared_ptr<StorageBuffer> StorageBuffer::Create(int count, int stride) {
    if (count <= 0 || stride <= 0 || !GfxDevice::current()) return nullptr;
    std::shared_ptr<StorageBuffer> b(new StorageBuffer());
    b->_count = count;
    b->_stride = stride;
    b->_generation = GlGeneration();
    glGenBuffers(1, &b->_buf);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, b->_buf);
    glBufferData(GL_SHADER_STORAGE_BUFFER, GLsizeiptr(b->byteSize()), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    return b;
}

std::shared_ptr<StorageBuffer> StorageBuffer::Borrow(uint32_t glName, int count, int stride) {
    if (glName == 0 || count <= 0 || stride <= 0 || !GfxDevice::current()) return nullptr;
    std::shared_ptr<StorageBuffer> b(new StorageBuffer());
    b->_buf = glName;
    b->_count = count;
    b->_stride = stride;
    b->_generation = GlGeneration();
    b->_borrowed = true;
    return b;
}

void StorageBuffer::SetData(const void* data, size_t bytes, int firstRecord) {
    if (_borrowed || !data || !_buf || !GlAlive(_generation) || firstRecord < 0 || firstRecord >= _count)
        return;
    const size_t offset = size_t(firstRecord) * _stride;
    bytes = std::min(bytes, byteSize() - offset);
    if (bytes == 0) return;
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, _buf);
    if (offset == 0 && bytes == byteSize()) {
        // A whole-buffer write orphans the old storage, so the driver need not wait for draws
        // of the previous frame that still read it.
        glBufferData(GL_SHADER_STORAGE_BUFFER, GLsizeiptr(bytes), data, GL_DYNAMIC_DRAW);
    } else if (offset == 0) {
        // A write from the start (a list shorter than the buffer) starts a new store too: the
        // rest is not kept, and a software GL would otherwise wait for the last frame's draws.
        glBufferData(GL_SHADER_STORAGE_BUFFER, GLsizeiptr(byteSize()), nullptr, GL_DYNAMIC_DRAW);
        glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, GLsizeiptr(bytes), data);
    } else {
        glBufferSubData(GL_SHADER_STORAGE_BUFFER, GLintptr(offset), GLsizeiptr(bytes), data);
    }
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    ++_uploads;
}

void StorageBuffer::Update(const void* data, size_t bytes) {
    if (_borrowed || !data || !_buf || !GlAlive(_generation)) return;
    bytes = std::min(bytes, byteSize());
    if (bytes == 0) return;
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, _buf);
    glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, GLsizeiptr(bytes), data);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    ++_uploads;
}

StorageBuffer::~StorageBuffer() {
    if (_buf && !_borrowed && GlAlive(_generation)) glDeleteBuffers(1, &_buf);
}

}  // namespace pf
