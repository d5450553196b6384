#pragma once
// RenderContext: what a render pass sees while it executes for one camera, and the executor
// of command lists. It knows the camera target (the scene colour at render scale, or the
// screen for passes after post-processing), the screen, the blended post-processing values,
// the pool of temporary targets and, when recording, the draw list.
// Without a device (record-only pipelines) commands are recorded in the draw list but not run.
#include "platform/gfx/camera_data.h"
#include "platform/gfx/command_buffer.h"
#include "platform/gfx/draw_list.h"
#include "platform/gfx/post_stack.h"

#include <memory>
#include <utility>
#include <vector>

namespace pf {

class GfxDevice;
class Material;

class RenderContext {
public:
    void ExecuteCommandBuffer(const CommandBuffer& cmd);

    const CameraData& camera() const { return _camera; }
    const BlendedPost& post() const { return *_post; }
    // Size and format of RenderTargetId::CameraColor (no depth), e.g. for temporaries like it.
    RenderTargetDesc cameraTargetDesc() const;
    Vec2Int screenSize() const { return _screen; }
    float renderScale() const { return _renderScale; }
    RenderTargetPool& pool() { return *_pool; }
    DrawList* drawList() { return _drawList; }
    // The temporary registered under a name by GetTemporaryRT (nullptr when there is none).
    std::shared_ptr<RenderTexture> temporary(int nameId) const;

private:
    friend class RenderPipeline;
    struct Target {
        uint32_t fbo = 0;
        int w = 0, h = 0;
        const Texture* tex = nullptr;  // null for the screen
        bool linear = true;            // false for the screen (display-encoded)
        std::string label;
    };
    Target Resolve(const RenderTargetId& id) const;
    void Bind(const Target& t);
    void Draw(const cmd::DrawProcedural& d, const std::string& listName);
    // Draws `count` vertices of the bound vertex array (through its index list when `indexed`),
    // in parts on a software GL.
    void DrawVertices(uint32_t mode, int count, int instances, bool indexed);
    // Whole triangles: 8192 beads go in three parts, which is when a software GL gained most.
    static constexpr int SOFTWARE_DRAW_PART_VERTICES = 3 * 2731;
    // A software GL sends every batch that holds a triangle reaching past the viewport through
    // its clipper, a slow path, and the particles at the screen's edges reach past it each frame.
    // So its procedural draws go through a viewport larger than the target by this share of its
    // size on every side, with _MatrixP and _MatrixVP shrunk to match: the same pixels, and only
    // shapes reaching past the margin are clipped. (Procedural shaders place their vertices
    // through those matrices; the pixels outside the target are never drawn.)
    static constexpr float SOFTWARE_OVERHANG = 0.125f;
    static constexpr int MAX_OVERHANG_VIEWPORT = 16384;  // a software GL's largest viewport
    Vec2Int OverhangMargin() const;
    void DoBlit(const cmd::Blit& b, const std::string& listName);
    void DoClear(Rgba color, const std::string& listName);
    bool UseMaterial(Material* m, int pass, const Target& t, const Mat4& model, DrawRecord* rec);
    void ReleaseTemporaries();
    void EnsureGpuObjects();

    GfxDevice* _device = nullptr;
    CameraData _camera;
    const BlendedPost* _post = nullptr;
    RenderTargetPool* _pool = nullptr;
    DrawList* _drawList = nullptr;
    std::shared_ptr<RenderTexture> _cameraTarget;  // null: the camera target is the screen
    RenderTargetDesc _recordOnlyCameraDesc;
    Vec2Int _screen{0, 0};
    float _renderScale = 1.f;
    Target _current;
    Vec2 _clipScale{1.f};  // the projection's shrink for the draw being set up
    std::vector<std::pair<int, std::shared_ptr<RenderTexture>>> _temps;

    // GL objects shared by all draws: an empty vertex array (draws build vertices from
    // gl_VertexID) and the plain copy material.
    uint32_t _vao = 0, _vaoGeneration = 0;
    std::unique_ptr<Material> _copyMat;
};

}  // namespace pf
