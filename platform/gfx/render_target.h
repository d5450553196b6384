#pragma once
// RenderTexture: a colour texture with a framebuffer (and an optional depth buffer) to draw in.
// RenderTargetPool: temporary targets by description. Get hands out a free target of the same
// description or makes one; Release gives it back for reuse, in this frame or a later one.
// Targets not used for a few frames are freed at EndFrame, so a resolution change does not
// leave the old sizes behind. Targets are shared_ptr: one still held after Release stays valid
// for its holder but is not handed out again until the pool sees it released.
#include "platform/gfx/texture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pf {

struct RenderTargetDesc {
    int width = 0;
    int height = 0;
    TextureFormat format = TextureFormat::RGBA8;
    bool depth = false;
    FilterMode filter = FilterMode::Bilinear;
    bool operator==(const RenderTargetDesc& o) const {
        return width == o.width && height == o.height && format == o.format && depth == o.depth;
    }
};

class RenderTexture {
public:
    static std::shared_ptr<RenderTexture> Create(const RenderTargetDesc& desc);
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    const RenderTargetDesc& desc() const { return _desc; }
    int width() const { return _desc.width; }
    int height() const { return _desc.height; }
    const std::shared_ptr<Texture>& color() const { return _color; }
    uint32_t framebuffer() const { return _fbo; }

private:
    RenderTexture() = default;
    RenderTargetDesc _desc;
    std::shared_ptr<Texture> _color;
    uint32_t _fbo = 0, _depth = 0, _generation = 0;
};

class RenderTargetPool {
public:
    // A free target of this description (filter is applied, not part of the match); nullptr
    // when the description is empty or no device exists.
    std::shared_ptr<RenderTexture> Get(const RenderTargetDesc& desc);
    void Release(const std::shared_ptr<RenderTexture>& rt);
    // Frees targets that stayed unused for more than kKeepFrames frames.
    void EndFrame();
    void Clear();

    static constexpr int kKeepFrames = 3;
    int size() const { return int(_entries.size()); }
    int inUse() const;
    uint64_t created() const { return _created; }

private:
    struct Entry {
        std::shared_ptr<RenderTexture> rt;
        bool inUse = false;
        uint64_t lastUsedFrame = 0;
    };
    std::vector<Entry> _entries;
    uint64_t _frame = 0;
    uint64_t _created = 0;
};

}  // namespace pf
