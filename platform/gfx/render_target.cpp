/*
 * Builds GL framebuffers around colour textures and recycles them through a list searched linearly
 * by description. Get marks an entry in use, Release clears the mark, and both stamp it with the
 * frame counter that EndFrame advances and compares against. The pool keeps its own reference
 * throughout, so a caller dropping its pointer without Release leaves the entry in use, and
 * EndFrame never frees it.
 */
#include "platform/gfx/render_target.h"

#include "platform/gfx/gl_api.h"

#include <algorithm>

namespace pf {

std::shared_ptr<RenderTexture> RenderTexture::Create(const RenderTargetDesc& desc) {
    if (desc.width <= 0 || desc.height <= 0 || !GfxDevice::current()) return nullptr;
    std::shared_ptr<RenderTexture> rt(new RenderTexture());
    rt->_desc = desc;
    rt->_generation = GlGeneration();
    rt->_color = Texture::CreateEmpty(desc.width, desc.height, desc.format, desc.filter);
    if (!rt->_color) return nullptr;
    glGenFramebuffers(1, &rt->_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, rt->_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, rt->_color->glName(), 0);
    if (desc.depth) {
        glGenRenderbuffers(1, &rt->_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, rt->_depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, desc.width, desc.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rt->_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // On an incomplete framebuffer, dropping the last reference runs the destructor, which deletes
    // the GL objects made so far.
    return ok ? rt : nullptr;
}

RenderTexture::~RenderTexture() {
    // GL names from an earlier generation no longer belong to this object, so they are not
    // deleted.
    if (!GlAlive(_generation)) return;
    if (_fbo) glDeleteFramebuffers(1, &_fbo);
    if (_depth) glDeleteRenderbuffers(1, &_depth);
}

std::shared_ptr<RenderTexture> RenderTargetPool::Get(const RenderTargetDesc& desc) {
    for (auto& e : _entries) {
        if (!e.inUse && e.rt->desc() == desc) {
            e.inUse = true;
            e.lastUsedFrame = _frame;
            if (e.rt->color()->filter() != desc.filter) e.rt->color()->SetFilter(desc.filter);
            return e.rt;
        }
    }
    auto rt = RenderTexture::Create(desc);
    if (!rt) return nullptr;
    ++_created;
    _entries.push_back({rt, true, _frame});
    return rt;
}

void RenderTargetPool::Release(const std::shared_ptr<RenderTexture>& rt) {
    for (auto& e : _entries)
        if (e.rt == rt) {
            e.inUse = false;
            e.lastUsedFrame = _frame;
        }
}

void RenderTargetPool::EndFrame() {
    ++_frame;
    // A target last used in frame 10 survives while the counter is at most 13 and goes when it
    // reaches 14.
    std::erase_if(_entries,
                  [&](const Entry& e) { return !e.inUse && _frame - e.lastUsedFrame > kKeepFrames; });
}

void RenderTargetPool::Clear() {
    // Targets still in use leave the list too; their holders keep them alive, and a later Release
    // finds no entry and does nothing.
    _entries.clear();
}

int RenderTargetPool::inUse() const {
    return int(std::count_if(_entries.begin(), _entries.end(), [](const Entry& e) { return e.inUse; }));
}

}  // namespace pf
