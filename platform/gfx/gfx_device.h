#pragma once
// GfxDevice: the GL 4.3 core context (or, with `es`, a GLES 3.1 context: what a phone offers)
// and the "screen" the frame ends on.
//
// Two kinds: an SDL2 window (the screen is the window's back buffer) or a headless EGL context
// (surfaceless on Mesa, a pbuffer where surfaceless is missing; the screen is an offscreen
// RGBA8 framebuffer of the requested size). Creation fails quietly: Create returns nullptr and
// says why in *error, and the program goes on without drawing.
//
// A window never lands on an invisible display: SDL falls back to its offscreen driver when the
// display cannot be reached, and that counts as a failure unless SDL_VIDEODRIVER asked for it.
// A fullscreen window is created at the display's size, so its drawable is right even where no
// window manager honours the fullscreen request.
//
// Threading: main thread only; the context is current on it from creation to destruction.
// One device at a time; the GL objects of every other gfx class belong to it and must be
// released before it is destroyed.
#include "platform/base/types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace pf {

struct GfxDeviceConfig {
    bool headless = false;
    // Screen size in pixels. For a window, the size asked for, shrunk to fit the display with
    // its shape kept (FitWindow); 0×0 picks a phone-shaped portrait window (FitPortraitWindow).
    // Ignored by a fullscreen window, which takes the whole display.
    int width = 0;
    int height = 0;
    bool fullscreen = false;
    // Draw into this existing X11 window instead of making one (a screensaver host's window, or
    // the root window); 0 = a window of our own. Its size is the window's.
    uint64_t nativeWindow = 0;
    bool vsync = true;
    bool es = false;  // a GLES 3.1 context instead of desktop GL 4.3 core
    std::string title = "Slosh";
};

// The largest portrait window of height:width ratio `aspect` that fits `usable` with a margin.
Vec2Int FitPortraitWindow(Vec2Int usable, float aspect = 20.f / 9.f);
// `wanted` when it fits `usable` with the same margin, else the largest window of its shape that
// does. An unknown display leaves `wanted` as it is; a wanted size below 1 gives the portrait fit.
Vec2Int FitWindow(Vec2Int wanted, Vec2Int usable);
// The X11 root window of the display in DISPLAY (0 when there is none): what --root draws into.
uint64_t X11RootWindow();

class GfxDevice {
public:
    static std::unique_ptr<GfxDevice> Create(const GfxDeviceConfig& cfg, std::string* error = nullptr);
    ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    bool headless() const { return _headless; }
    bool es() const { return _es; }
    // Screen size in pixels; for a window it follows the drawable after a resize.
    int width() const;
    int height() const;
    Vec2Int size() const { return {width(), height()}; }
    // Headless: reallocates the screen. Window: asks the window manager for the size in pixels,
    // fitted to the display; the new size arrives with the window's resize event.
    void Resize(int w, int h);

    // A window of our own between full screen (the display's size) and its earlier size.
    void SetFullscreen(bool on);
    bool fullscreen() const;

    // Shows the frame (swaps the window; headless only flushes).
    void Present();
    // Hands what was issued so far to the GPU without waiting (a software GL starts drawing it
    // on its threads while the caller goes on).
    void Flush();
    // Waits until the GPU has finished every command issued so far (benchmarks, readback).
    void Finish();
    // Counts and clears pending GL errors; tests expect 0 after a frame.
    int DrainErrors();
    // GL objects alive in the context, whoever made them, found by asking about every name up
    // to maxName (names are small integers handed out from 1). For leak tests, not per frame.
    struct LiveObjects {
        int buffers = 0, programs = 0, textures = 0, framebuffers = 0;
        bool operator==(const LiveObjects&) const = default;
    };
    LiveObjects CountLiveObjects(uint32_t maxName = 8192) const;

    std::string rendererName() const;
    // A rasteriser running on the CPU (llvmpipe and kin): it shades vertices on the calling thread
    // and only starts on pixels when a batch of work is handed over.
    bool softwareRenderer() const { return _software; }
    // Whether a GL renderer string names such a rasteriser (any case).
    static bool IsSoftwareRendererName(std::string_view rendererName);
    bool SupportsFloatTargets() const { return _floatTargets; }
    // Storage blocks a vertex shader may read (the particle pass reads one). GLES 3.1 guarantees
    // none; desktop GL 4.3 and Mesa offer several.
    int vertexStorageBlocks() const { return _vertexStorageBlocks; }

    // The framebuffer the screen is: 0 for a window, the offscreen one headless.
    uint32_t screenFramebuffer() const { return _screenFbo; }
    void* sdlWindow() const { return _window; }
    static GfxDevice* current();
    // Changes with every device, so GL names made under an older one are never deleted twice.
    uint32_t generation() const { return _generation; }

private:
    GfxDevice() = default;
    bool InitHeadless(const GfxDeviceConfig& cfg, std::string* error);
    bool InitWindow(const GfxDeviceConfig& cfg, std::string* error);
    bool InitForeignWindow(const GfxDeviceConfig& cfg, std::string* error);
    bool CreateWindowContext(const GfxDeviceConfig& cfg, std::string* error);  // on _window
    bool CreateScreenTarget(int w, int h);
    void DestroyScreenTarget();
    void DetectFeatures();

    uint32_t _generation = 0;
    bool _headless = false;
    bool _es = false;
    int _w = 0, _h = 0;
    uint32_t _screenFbo = 0, _screenTex = 0;
    int _maxSide = 1 << 30;  // the smaller of the GL texture and renderbuffer size limits
    bool _floatTargets = false;
    int _vertexStorageBlocks = 0;
    bool _software = false;
    // EGL
    void* _eglDisplay = nullptr;
    void* _eglContext = nullptr;
    void* _eglSurface = nullptr;
    // SDL
    void* _window = nullptr;
    void* _glContext = nullptr;
    bool _sdlVideo = false;  // the video subsystem was started by this device
    bool _foreign = false;   // the window is another program's
    struct {
        int x = 0, y = 0, w = 0, h = 0;
    } _windowed;  // where the window was before it went full screen
};

}  // namespace pf
