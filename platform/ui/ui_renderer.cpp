/*
 * Turns each root canvas's draw list into GPU draws. Render has the canvases updated, then
 * rebuilds the shared _list for each one and passes it to DrawCanvas, which expands the indices
 * into flat vertices, uploads them to the next storage buffer and issues one procedural draw per
 * non-empty command. One material and one command buffer serve every draw, so they are set up and
 * executed strictly one draw at a time. EnsureMaterial must succeed first, because DrawCanvas uses
 * the material and its property ids unchecked.
 */
#include "platform/ui/ui_renderer.h"

#include "platform/gfx/command_buffer.h"
#include "platform/gfx/material.h"
#include "platform/gfx/render_context.h"
#include "platform/gfx/render_pipeline.h"
#include "platform/gfx/shader.h"
#include "platform/gfx/storage_buffer.h"
#include "platform/gfx/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"

#include <algorithm>

namespace pf {
namespace {

constexpr int kFloatsPerVertex = 8;
constexpr int kVertexStride = kFloatsPerVertex * 4;

// A texture the draw list points at without owning it; the image keeps it alive for the frame.
std::shared_ptr<const Texture> Borrow(const Texture* t) {
    // Aliasing constructor with an empty owner: there is no control block, so copying or dropping
    // the pointer never affects the texture's lifetime.
    return std::shared_ptr<const Texture>(std::shared_ptr<void>(), t);
}

}  // namespace

UIRenderer::UIRenderer() : _cmd(std::make_unique<CommandBuffer>("UI")) {
}
UIRenderer::~UIRenderer() = default;

void UIRenderer::Install(RenderPipeline& pipeline) {
    pipeline.SetUiHook([this](RenderContext& ctx) { Render(ctx); });
}

bool UIRenderer::EnsureMaterial() {
    if (_material) return true;
    // A missing shader is remembered, so later frames stop here without repeating the lookup.
    if (_materialFailed) return false;
    std::shared_ptr<Shader> shader = ShaderLibrary::Default().Find("ui_canvas");
    if (!shader) {
        _materialFailed = true;
        return false;
    }
    _material = std::make_unique<Material>(shader, "UICanvas");
    _idVerts = Shader::PropertyToID("_UIVerts");
    _idFirst = Shader::PropertyToID("_FirstVertex");
    _idAlphaTex = Shader::PropertyToID("_AlphaTex");
    _idMainTex = Shader::PropertyToID("_MainTex");
    return true;
}

const std::shared_ptr<StorageBuffer>& UIRenderer::NextBuffer(size_t vertices) {
    const int i = _nextBuffer;
    _nextBuffer = (_nextBuffer + 1) % kBuffers;
    std::shared_ptr<StorageBuffer>& b = _buffers[i];
    if (!b || vertices > _bufferVertices[i]) {
        // Starts from twice the old capacity, at least 4096, and doubles until the request fits:
        // 10000 vertices in a new slot go 4096, 8192, 16384.
        size_t cap = std::max<size_t>(_bufferVertices[i] * 2, 4096);
        while (cap < vertices) cap *= 2;
        b = StorageBuffer::Create(static_cast<int>(cap), kVertexStride);
        // After a failed creation the slot is empty with capacity 0, so its next turn tries again.
        _bufferVertices[i] = b ? cap : 0;
    }
    return b;
}

const std::shared_ptr<Texture>& UIRenderer::AtlasTexture(Font* font) {
    GlyphAtlas& atlas = font->atlas();
    if (_atlasTex && atlas.version() == _atlasVersion) return _atlasTex;
    const int w = atlas.width(), h = atlas.height();
    _atlasRgba.resize(static_cast<size_t>(w) * h * 4);
    const std::vector<uint8_t>& src = atlas.pixels();
    // Atlas row 0 is v = 0; the texture takes its rows top first (v = 1 first), so flip.
    for (int y = 0; y < h; ++y) {
        const uint8_t* in = &src[static_cast<size_t>(y) * w];
        // With h = 512, source row 0 lands in output row 511. Colour stays white and the coverage
        // byte goes into alpha.
        uint8_t* out = &_atlasRgba[static_cast<size_t>(h - 1 - y) * w * 4];
        for (int x = 0; x < w; ++x) {
            out[x * 4 + 0] = out[x * 4 + 1] = out[x * 4 + 2] = 255;
            out[x * 4 + 3] = in[x];
        }
    }
    int y0 = 0, y1 = 0;
    atlas.TakeDirtyRows(y0, y1);
    _atlasTex = Texture::FromRGBA8(w, h, _atlasRgba.data());
    _atlasVersion = atlas.version();
    return _atlasTex;
}

void UIRenderer::DrawCanvas(RenderContext& ctx, const UIDrawList& list) {
    const size_t n = list.indices.size();
    const std::shared_ptr<StorageBuffer>& buffer = NextBuffer(n);
    if (!buffer) return;
    _staging.resize(n * kFloatsPerVertex);
    // Shared vertices are written out once per index, so a quad's 4 vertices and 6 indices become
    // 6 entries, or 48 floats. This makes a command's firstIndex also its first vertex in the
    // buffer, and is why the buffer is sized by index count.
    for (size_t i = 0; i < n; ++i) {
        const UIVertex& v = list.vertices[list.indices[i]];
        float* o = &_staging[i * kFloatsPerVertex];
        o[0] = v.pos.x;
        o[1] = v.pos.y;
        o[2] = v.uv.x;
        o[3] = v.uv.y;
        o[4] = v.color.r;
        o[5] = v.color.g;
        o[6] = v.color.b;
        o[7] = v.color.a;
    }
    buffer->Update(_staging.data(), _staging.size() * sizeof(float));
    _material->SetBuffer(_idVerts, buffer);

    Font* font = Font::Default();
    for (const UIDrawCmd& c : list.cmds) {
        if (c.indexCount == 0) continue;
        switch (c.tex.kind) {
            case UITexKind::White:
                _material->SetTexture(_idMainTex, Texture::White());
                _material->SetFloat(_idAlphaTex, 0.f);
                break;
            case UITexKind::GlyphAtlas:
                // The continue acts on the for loop, so without a default font a text command is
                // skipped and not counted.
                if (!font) continue;
                _material->SetTexture(_idMainTex, AtlasTexture(font));
                _material->SetFloat(_idAlphaTex, 1.f);
                break;
            case UITexKind::Image:
                _material->SetTexture(_idMainTex, c.tex.image ? Borrow(c.tex.image) : Texture::White());
                _material->SetFloat(_idAlphaTex, 0.f);
                break;
        }
        _material->SetInt(_idFirst, static_cast<int>(c.firstIndex));
        // Values are read when the list executes, so each draw runs before the next is set up.
        _cmd->Clear();
        _cmd->SetRenderTarget(RenderTargetId::Screen());
        _cmd->DrawProcedural(Mat4(1.f), _material.get(), 0, MeshTopology::Triangles,
                             static_cast<int>(c.indexCount), 1);
        ctx.ExecuteCommandBuffer(*_cmd);
        ++_lastDraws;
        _lastTriangles += static_cast<int>(c.indexCount / 3);
    }
    // Never keep a borrowed image texture past the frame.
    _material->SetTexture(_idMainTex, Texture::White());
}

void UIRenderer::Render(RenderContext& ctx) {
    // Reset before the early return, so a frame without a material reports zero draws.
    _lastDraws = _lastTriangles = 0;
    if (!EnsureMaterial()) return;
    Canvas::UpdateCanvases();
    for (Canvas* c : Canvas::RootCanvases()) {
        c->BuildDrawList(_list);
        if (!_list.empty()) DrawCanvas(ctx, _list);
    }
}

}  // namespace pf
