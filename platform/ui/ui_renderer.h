#pragma once
// UIRenderer: draws every root canvas over the finished frame through platform/gfx, in ascending
// sortingOrder, one batched draw list per canvas (one GPU draw per texture change).
//
// Install hooks it into the pipeline's UI step (full screen resolution, after post-processing).
// The renderer owns its GPU objects: a few vertex buffers taken in turn, one per canvas drawn
// (each grown by doubling, written in place, so nothing is allocated per frame once warm, not
// even by the driver), and the glyph atlas texture of the default font, re-made when glyphs
// were added. Without
// a device or without the "ui_canvas" shader it draws nothing. Main thread only.
#include "platform/ui/ui_mesh.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pf {

class Material;
class RenderContext;
class RenderPipeline;
class StorageBuffer;
class Texture;
class CommandBuffer;
class Font;

class UIRenderer {
public:
    UIRenderer();
    ~UIRenderer();
    UIRenderer(const UIRenderer&) = delete;
    UIRenderer& operator=(const UIRenderer&) = delete;

    // Sets the pipeline's UI hook to this renderer (which must outlive the hook).
    void Install(RenderPipeline& pipeline);
    void Render(RenderContext& ctx);

    // Triangles and draws of the last frame (tests, statistics).
    int lastDrawCount() const { return _lastDraws; }
    int lastTriangleCount() const { return _lastTriangles; }

private:
    bool EnsureMaterial();
    // The buffer of the next canvas, with room for this many vertices; nullptr without a device.
    const std::shared_ptr<StorageBuffer>& NextBuffer(size_t vertices);
    const std::shared_ptr<Texture>& AtlasTexture(Font* font);
    void DrawCanvas(RenderContext& ctx, const UIDrawList& list);

    std::unique_ptr<Material> _material;
    bool _materialFailed = false;
    // Written in turn: a buffer is written again only after the other canvases' draws, which
    // by then have run, so the write does not wait for them (more canvases in one frame than
    // buffers only costs that wait).
    static constexpr int kBuffers = 4;
    std::shared_ptr<StorageBuffer> _buffers[kBuffers];
    size_t _bufferVertices[kBuffers] = {};
    int _nextBuffer = 0;
    std::vector<float> _staging;  // 8 floats per expanded vertex
    std::shared_ptr<Texture> _atlasTex;
    uint64_t _atlasVersion = 0;
    std::vector<uint8_t> _atlasRgba;
    std::unique_ptr<CommandBuffer> _cmd;
    UIDrawList _list;
    int _lastDraws = 0, _lastTriangles = 0;
    int _idVerts = -1, _idFirst = -1, _idAlphaTex = -1, _idMainTex = -1;
};

}  // namespace pf
