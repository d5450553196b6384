#pragma once
// Custom work in the render pipeline. A RenderFeature is registered with the pipeline once;
// for every camera rendered it may enqueue RenderPasses. Passes run ordered by their event and,
// within one event, in the order of the features that enqueued them (then enqueue order).
// A pass records commands into a CommandBuffer and hands it to the context to execute.
//
// Events: AfterClear draws the scene into the camera target (render scale);
// BeforePostProcessing runs on the finished scene, still at render scale (particles, custom
// effects that read and rewrite the camera target); AfterPostProcessing draws on the full-size
// screen before the UI.
#include <string>
#include <vector>

namespace pf {

class RenderContext;
struct CameraData;

enum class RenderPassEvent { AfterClear = 100, BeforePostProcessing = 550, AfterPostProcessing = 600 };

class RenderPass {
public:
    explicit RenderPass(RenderPassEvent e = RenderPassEvent::BeforePostProcessing) : renderPassEvent(e) {}
    virtual ~RenderPass() = default;
    virtual void Execute(RenderContext& ctx, const CameraData& camera) = 0;

    RenderPassEvent renderPassEvent;
};

class RenderPassQueue {
public:
    void EnqueuePass(RenderPass* pass) {
        if (pass) _passes.push_back(pass);
    }
    const std::vector<RenderPass*>& passes() const { return _passes; }
    void Clear() { _passes.clear(); }

private:
    std::vector<RenderPass*> _passes;
};

class RenderFeature {
public:
    virtual ~RenderFeature() = default;
    virtual void AddRenderPasses(RenderPassQueue& queue, const CameraData& camera) = 0;

    const std::string& name() const { return _name; }
    void SetName(std::string n) { _name = std::move(n); }
    bool isActive() const { return _active; }
    void SetActive(bool on) { _active = on; }

private:
    std::string _name;
    bool _active = true;
};

}  // namespace pf
