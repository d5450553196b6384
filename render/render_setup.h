#pragma once
// The renderer as the program runs it: the GL device (an SDL window, or headless), the render
// pipeline with the particle pass and the frosted-glass blur (in that order, both just before
// post-processing), the matcaps handed to the fluid, and the engine's render phase.
//
// Use (main thread, after Engine::Init and after the virtual device is installed, before the
// main scene is built):
//   RenderOptions ro;  AddRenderOptions(app, ro);                    // before parsing
//   auto render = RenderRuntime::Create(RenderRuntime::ConfigOf(ro, headless, w, h), &err);
//   before every engine step:  render->PumpEvents();                 // window events, F12, quit
//   after the last frame:      render->Finish();                     // --screenshot, releases GL
// Create installs an engine Render hook that draws every rendered frame (every camera enabled
// and rendering, the post profile of the content manager), writes the --record picture of it,
// and shows it. Engine::Shutdown drops the hook; Finish (or the destructor) removes it as well.
// A window shows a frame one frame late: it is handed to the GL at the end of its render phase
// and swapped in when the next frame renders (or ends, when it renders nothing), so a software
// GL draws it while the next frame's simulation runs. Headless frames are complete at once.
//
// Screen size: headless, the device follows pf::Screen (the virtual device) and starts at its
// size (1080 × 2400 when it is unknown). A window opens at the configured size, else at the
// virtual device's shape when it is installed, else phone-shaped; always fitted to the display.
// It reports its drawable size to the screen (the virtual device when it is installed, else the
// screen with the display's dpi), follows window resizes, and takes the new shape when the
// virtual device turns. F12 saves slosh_shot_NNN.png in the working folder (never overwriting).
// Failure: Create returns nullptr and says why; the program may go on without drawing.
#include "platform/gfx/gfx_device.h"
#include "platform/gfx/render_pipeline.h"
#include "render/clip_capture.h"
#include "render/draw_ptcl_pass.h"
#include "render/normal_map_blur_pass.h"
#include "render/window_size_watch.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pf {
class SdlEventPump;
class SdlInputSource;
struct PostProfile;
}  // namespace pf

struct RenderOptions {
    std::string screenshot;    // --screenshot FILE: PNG of the last frame
    std::string record;        // --record DIR: a PNG per rendered frame, frame_00001.png on;
                               // --record FILE.mp4|.webm|.gif: a clip with the sound
    bool fullscreen = false;   // --fullscreen (F11 toggles in a window)
    bool screensaver = false;  // --screensaver: full screen, no cursor, quits on a key, click or move
    std::string windowId;      // --window-id ID: draw into that X11 window (a screensaver host's)
    bool root = false;         // --root: draw into the X11 root window
    bool es = false;           // --gl es: a GLES 3.1 context (what a phone offers) instead of GL 4.3
    std::string quality;       // --quality auto, high, mid or low: the draw-quality mode of this run
    bool drawAll = false;      // --draw-all: a headless --screenshot run draws every frame
};

void AddRenderOptions(CLI::App& app, RenderOptions& opts);
// The run is a screensaver (--screensaver, --window-id, --root): the fluid alone, tapping itself.
bool RunsAsScreensaver(const RenderOptions& opts);

// Checks before the run what would keep the pictures asked for from being written: a --screenshot
// folder that exists but is not writable, a target that is a link or a device; the --record folder
// is made and must be writable. "" when nothing stands in the way, else the reason. A picture that
// still cannot be written at the end fails the run (picturesFailed).
std::string PreparePictureTargets(const RenderOptions& o);

class RenderRuntime {
public:
    // Where the final pass starts rolling highlights off towards white (linear).
    static constexpr float HIGHLIGHT_SHOULDER = 0.8f;

    struct Config {
        bool headless = false;
        int width = 0, height = 0;  // 0: headless from the screen, window fitted to the display
        bool fullscreen = false;
        bool screensaver = false;   // cursor hidden, the first key, click or mouse move quits
        uint64_t nativeWindow = 0;  // draw into this X11 window
        bool es = false;
        std::string screenshot;
        std::string record;
        int fps = 60;             // the frame rate of a headless run's clock (a clip's nominal rate)
        bool installHook = true;  // false: the caller calls RenderNow itself (tools, benchmarks)
    };
    static Config ConfigOf(const RenderOptions& o, bool headless, int width = 0, int height = 0);

    static std::unique_ptr<RenderRuntime> Create(const Config& cfg, std::string* error = nullptr);
    // The pipeline of the runtime made last, until it finishes (nullptr when there is none).
    static pf::RenderPipeline* ActivePipeline();
    static const RenderRuntime* Active() { return s_active; }

    // A software rasteriser draws with every core; compute workers beside it should be few, or
    // both wait on each other's threads (measured: a worker per core made the solver's frame
    // slower under a software GL). A quarter of the cores, 1 to 4, since the window draws one
    // frame while the next simulates (measured on 15 cores: 2 workers 9 ms a solver frame, 3-4
    // workers 6-7 ms, 6 no better). The worker count to use beside this device, or -1 to leave it.
    static constexpr int MAX_COMPUTE_THREADS_BESIDE_SOFTWARE_GL = 4;
    int computeThreadsBesideRenderer() const;
    ~RenderRuntime();
    RenderRuntime(const RenderRuntime&) = delete;
    RenderRuntime& operator=(const RenderRuntime&) = delete;

    // Window: handles every pending SDL event (input to the SDL input source, F12, resizes, the
    // window closing asks the app to quit). Headless: follows the screen size.
    void PumpEvents();
    // Draws one frame of every camera, records it when asked and shows it.
    void RenderNow();
    // Saves --screenshot, removes the hook and releases the renderer's GL objects; the device
    // (the context) lives on until the runtime is destroyed.
    void Finish();

    bool SaveScreenshot(const std::string& path);
    pf::GfxDevice& device() { return *_device; }
    pf::RenderPipeline& pipeline() { return *_pipeline; }
    DrawPtclRenderFeature& drawPtclFeature() { return *_drawFeature; }
    NormalMapBlurRenderFeature& blurFeature() { return *_blurFeature; }
    uint64_t framesRendered() const { return _pipeline->framesRendered(); }
    // Main-thread time of the last rendered frame: drawing it (copy, draws, post-processing,
    // pictures) and showing the one before it (a window waits there for the GL to finish).
    double lastDrawMs() const { return _drawMs; }
    double lastShowMs() const { return _showMs; }
    int recordedFrames() const { return _recorded; }
    // A clip is being recorded (--record FILE, or F9 in a window).
    bool recordingClip() const;
    // Told when an F9 clip ends: the file written, or "" when it could not be (the reason went to
    // stderr). The window shows a red dot while it records, outside the clip.
    using ClipListener = std::function<void(const std::string& path)>;
    void SetClipListener(ClipListener listener) { _clipListener = std::move(listener); }
    // A recorded frame or the screenshot could not be written (each said so on stderr).
    bool picturesFailed() const { return _picturesFailed; }
    // The size (window points) the user last gave the window by resizing it, if they did; never
    // for a window drawn into for someone else (--root, --window-id).
    std::optional<pf::Vec2Int> userWindowSize() const;

private:
    RenderRuntime() = default;
    void followScreen();
    void followDevice();
    void syncPostProfile();
    void reportWindowSize();
    void onWindowResized();
    pf::Vec2Int windowPoints() const;
    bool onWindowKey(int key);
    void toggleFullscreen();  // an SDL key code; true when the window took it (F12)
    // Shows a window frame drawn earlier: `now`, or once a later frame has run.
    void presentLate(bool now);
    void recordFrame();
    void toggleWindowClip();
    void drawRecordingDot();

    Config _cfg;
    std::unique_ptr<pf::GfxDevice> _device;
    std::unique_ptr<pf::RenderPipeline> _pipeline;
    std::unique_ptr<DrawPtclRenderFeature> _drawFeature;
    std::unique_ptr<NormalMapBlurRenderFeature> _blurFeature;
    std::unique_ptr<pf::SdlInputSource> _sdlInput;
    std::unique_ptr<pf::SdlEventPump> _pump;
    std::unique_ptr<ClipCapture> _clip;
    ClipListener _clipListener;
    bool _clipStarted = false;                  // --record FILE began with the first frame
    std::shared_ptr<pf::PostProfile> _profile;  // the one in the stack
    std::vector<pf::CameraData> _cams;
    pf::Vec2Int _shown{0, 0};  // the window size last reported to the screen
    pf::Vec2Int _asked{0, 0};  // the screen size the window was last asked to take
    WindowSizeWatch _sizeWatch;
    int _hookId = 0, _presentHookId = 0;
    bool _presentPending = false;
    double _drawMs = 0.0, _showMs = 0.0;
    int64_t _pendingFrame = 0;
    int _recorded = 0;
    int _f12Shots = 0;
    bool _shotRequested = false;
    bool _picturesFailed = false;
    bool _finished = false;
    static inline RenderRuntime* s_active = nullptr;
};
