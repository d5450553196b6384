#pragma once
// RenderPipeline: one frame, for each camera given:
//   clear the camera target (scene colour at render scale) to the camera's background colour
//   → passes at AfterClear (the scene) → passes at BeforePostProcessing, in feature order
//   → post-processing from the blended profiles (bloom, colour adjustments, lift/gamma/gain,
//     vignette) at render scale, then one filtered copy up to the full-size screen
//   → passes at AfterPostProcessing
// and then, once, the UI hook at full resolution. Present is the device's, after RenderFrame
// (take screenshots in between).
//
// Colour: the camera target holds linear values in a float target where the device has them;
// the screen holds display (sRGB-encoded) values. Clear and background colours are given as
// authored display colours. Shaders drawing on the camera target write linear colour; shaders
// drawing on the screen (UI) write display colour.
//
// Features are not owned: whoever adds one removes it before destroying it. A pipeline made
// without a device only records (the draw list fills, nothing reaches GL); its screen size is
// set with SetScreenSize. Main thread only.
#include "platform/gfx/camera_data.h"
#include "platform/gfx/command_buffer.h"
#include "platform/gfx/draw_list.h"
#include "platform/gfx/post_stack.h"
#include "platform/gfx/render_context.h"
#include "platform/gfx/render_feature.h"
#include "platform/gfx/render_target.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace pf {

class GfxDevice;
class Material;

class RenderPipeline {
public:
    explicit RenderPipeline(GfxDevice* device);
    ~RenderPipeline();
    RenderPipeline(const RenderPipeline&) = delete;
    RenderPipeline& operator=(const RenderPipeline&) = delete;

    // Fraction of the screen resolution the scene renders at, clamped to [0.1, 1].
    void SetRenderScale(float s);
    float renderScale() const { return _renderScale; }
    Vec2Int screenSize() const;
    Vec2Int sceneSize() const;  // camera target size at the current render scale
    void SetScreenSize(Vec2Int size) { _screenSize = size; }  // record-only pipelines

    void AddFeature(RenderFeature* f);
    void RemoveFeature(RenderFeature* f);
    const std::vector<RenderFeature*>& features() const { return _features; }

    PostStack& postStack() { return _post; }
    // Where the final pass starts rolling highlights off towards white (linear; 1 or more, the
    // default: no shoulder, values clip at white).
    void SetHighlightShoulder(float start) { _shoulder = start; }
    const BlendedPost& blendedPost() const { return _blended; }  // of the last frame
    // The final pass's shader keywords for a frame with these values, scaled up to the screen
    // afterwards or not: what a warm-up compiles ahead (the pass picks the same ones).
    static std::vector<std::string> FinalPassKeywords(const BlendedPost& post, bool upscale);

    // Draws the UI on the screen after the cameras; the context's camera is a pixel-space
    // orthographic one (origin bottom left, y up, z in -1..1).
    using UiHook = std::function<void(RenderContext&)>;
    void SetUiHook(UiHook hook) { _uiHook = std::move(hook); }

    void SetRecordDrawList(bool on) { _recording = on; }
    const DrawList& drawList() const { return _drawList; }  // of the last frame

    void RenderFrame(std::span<const CameraData> cameras);
    void RenderFrame(const CameraData& camera) { RenderFrame(std::span<const CameraData>(&camera, 1)); }

    RenderTargetPool& pool() { return _pool; }
    uint64_t framesRendered() const { return _frames; }

    // Per-stage timing for benchmarks: when on, every stage of a frame (clear, each pass by the
    // name of the feature that enqueued it, bloom, the final pass, the UI) waits for the GPU and
    // is timed. Waiting costs the overlap of CPU and GPU work, so leave it off otherwise.
    struct StageTime {
        std::string name;
        double ms = 0.0;
    };
    void SetStageTiming(bool on) { _timing = on; }
    const std::vector<StageTime>& stageTimes() const { return _stageTimes; }  // of the last frame

private:
    struct QueuedPass {
        RenderPass* pass;
        const std::string* feature;
    };
    void RunPasses(const std::vector<QueuedPass>& passes, bool (*want)(RenderPassEvent));
    void Stage(const std::string& name);
    void PostProcess(bool enabled);
    void Blit(const RenderTargetId& src, const RenderTargetId& dst, Material* m, int pass);
    void FinalPass(const RenderTargetDesc& sceneDesc);
    void Effect(const char* name);
    void EnsureMaterials();

    GfxDevice* _device;
    float _renderScale = 1.f;
    Vec2Int _screenSize{1080, 2400};
    std::vector<RenderFeature*> _features;
    PostStack _post;
    BlendedPost _blended;
    UiHook _uiHook;
    bool _recording = false;
    DrawList _drawList;
    RenderTargetPool _pool;
    RenderContext _ctx;
    RenderPassQueue _queue;
    CommandBuffer _cmd{"Pipeline"};
    std::unique_ptr<Material> _bloomMat, _finalMat, _copyMat;
    uint64_t _frames = 0;
    std::vector<QueuedPass> _passes;
    bool _timing = false;
    float _shoulder = 1.f;
    std::vector<StageTime> _stageTimes;
    double _stageStart = 0.0;
};

}  // namespace pf
