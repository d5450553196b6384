#pragma once
// LookWorld: the main scene's fluid and drawing, headless, for the thumbnail tool, the pixel
// tests and the benchmark. It starts the engine on a virtual clock (1/60 s a frame), installs
// a virtual phone of the given size, builds the look scene and a headless renderer, and puts
// every class-wide state back when destroyed. One world at a time; main thread only.
//
// Frames: Run steps the engine; rendering happens only where asked (RunRendered, Capture),
// because a full frame at phone size is far slower than the simulation on a software GL.
// With `renderHook` the renderer draws every rendered engine frame instead, as the program does.
#include "platform/gfx/image.h"
#include "render/render_scene.h"
#include "render/render_setup.h"

#include <cstdint>
#include <memory>
#include <string>

struct LookWorldConfig {
    int width = 1080, height = 2400;
    int particles = 8192;
    std::string content;  // "" = the first content
    uint32_t seed = 1;
    int threads = -1;  // compute worker threads; 0 = one per hardware thread, negative: as they are
    bool renderHook = false;
    bool es = false;          // a GLES 3.1 context instead of desktop GL
    bool gpuCompute = false;  // the fluid on the GL compute backend of the renderer's context
};

class LookWorld {
public:
    explicit LookWorld(const LookWorldConfig& cfg);
    ~LookWorld();
    LookWorld(const LookWorld&) = delete;
    LookWorld& operator=(const LookWorld&) = delete;

    // False when no headless GL device could be made (error() says why); the scene still runs.
    bool hasRenderer() const { return _render != nullptr; }
    // True when the fluid runs on the GL compute backend (asked for and available).
    bool onGpu() const { return _gpu; }
    const std::string& error() const { return _error; }

    void Run(int frames);
    // Steps the engine and draws each of the frames.
    void RunRendered(int frames);
    // Draws the current state once and reads the screen (empty without a renderer).
    pf::Image Capture();

    RenderRuntime* render() { return _render.get(); }
    const RenderSceneParts& parts() const { return _parts; }

private:
    std::unique_ptr<RenderRuntime> _render;
    RenderSceneParts _parts;
    std::string _error;
    bool _gpu = false;
};
