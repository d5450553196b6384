#include "render/render_setup.h"

#include "contents/content_m.h"
#include "platform/capture/clip_encoder.h"
#include "platform/device/screen.h"
#include "platform/device/virtual_device.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/post_profile.h"
#include "platform/gfx/screen_marks.h"
#include "platform/gfx/screenshot.h"
#include "platform/gfx/shader.h"
#include "platform/input/input.h"
#include "platform/input/sdl_event_pump.h"
#include "platform/input/sdl_input_source.h"
#include "platform/scene/application.h"
#include "platform/scene/engine.h"
#include "platform/scene/time.h"
#include "platform/storage/file_io.h"
#include "render/draw_ptcl.h"
#include "render/matcap_library.h"
#include "render/normal_map_blur_post_effect.h"

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <thread>

#include <unistd.h>

namespace {

// Used for a headless run when neither the config nor the screen gives a size.
constexpr int kDefaultW = 1080, kDefaultH = 2400;

// Five padded digits keep the files in order when sorted by name: frame_00009.png comes before
// frame_00010.png.
std::string RecordPath(const std::string& dir, int n) {
    return fmt::format("{}/frame_{:05d}.png", dir, n);
}

// F12 pictures go to the working folder; a later run must not overwrite the shots of an earlier one.
std::string NextShotPath(int& counter) {
    std::error_code ec;
    // The counter goes up before each try, so the first name is slosh_shot_001.png and the next
    // shot goes on from the last number instead of testing from the start.
    for (int tries = 0; tries < 10000; ++tries) {
        std::string path = fmt::format("slosh_shot_{:03d}.png", ++counter);
        if (!std::filesystem::exists(path, ec)) return path;
    }
    return fmt::format("slosh_shot_{:03d}.png", counter);
}

// The user's pictures folder (XDG_PICTURES_DIR, else ~/Pictures), made when missing; the working
// folder when there is no home.
std::string PicturesFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string dir;
    if (const char* x = std::getenv("XDG_PICTURES_DIR"); x && *x) dir = x;
    const char* home = std::getenv("HOME");
    if (dir.empty() && home && *home) dir = std::string(home) + "/Pictures";
    if (dir.empty()) return ".";
    fs::create_directories(dir, ec);
    return fs::is_directory(dir, ec) ? dir : ".";
}

// slosh_2024-05-01_12-30-05.mp4; a second clip within the same second gets _2, _3...
std::string NextClipPath() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
    const std::string base = PicturesFolder() + "/slosh_" + stamp;
    std::error_code ec;
    std::string path = base + ".mp4";
    for (int n = 2; std::filesystem::exists(path, ec) && n < 1000; ++n)
        path = fmt::format("{}_{}.mp4", base, n);
    return path;
}

// A --record name that asks for a kind of file the program does not write would otherwise become
// a folder of pictures under that name.
bool LooksLikeOtherMedia(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* e : {".mov", ".mkv", ".avi", ".m4v", ".ogv", ".apng", ".png", ".jpg", ".jpeg", ".webp"})
        if (ext == e) return true;
    return false;
}

// An X11 window id as hosts pass it: decimal or 0x hex; nullopt for anything else or 0.
std::optional<uint64_t> ParseWindowId(const std::string& s) {
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(s.c_str(), &end, 0);
    if (errno != 0 || !end || *end != '\0' || v == 0 || s[0] == '-') return std::nullopt;
    return uint64_t(v);
}

}  // namespace

bool RunsAsScreensaver(const RenderOptions& o) {
    return o.screensaver || !o.windowId.empty() || o.root;
}

std::string PreparePictureTargets(const RenderOptions& o) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!o.screenshot.empty()) {
        // A folder that is missing now may still be made during the run (the data folder is); the
        // save at the end tells. One that exists but cannot be written to will not change.
        const std::string folder = pf::FolderOf(o.screenshot);
        if (fs::is_directory(folder, ec) && ::access(folder.c_str(), W_OK) != 0)
            return "--screenshot: the folder " + folder + " is not writable";
        if (fs::exists(fs::symlink_status(o.screenshot, ec)) &&
            !fs::is_regular_file(fs::symlink_status(o.screenshot, ec)))
            return "--screenshot: " + o.screenshot + " is not a regular file";
    }
    if (!o.record.empty() && LooksLikeOtherMedia(o.record))
        return "--record: a clip is FILE.mp4, FILE.webm or FILE.gif, anything else a folder: " + o.record;
    if (!o.record.empty() && pf::ClipFormatOf(o.record) != pf::ClipFormat::None) {
        const std::string folder = pf::FolderOf(o.record);
        if (!fs::is_directory(folder, ec)) return "--record: there is no folder " + folder;
        if (::access(folder.c_str(), W_OK) != 0) return "--record: the folder " + folder + " is not writable";
        if (fs::exists(fs::symlink_status(o.record, ec)) &&
            !fs::is_regular_file(fs::symlink_status(o.record, ec)))
            return "--record: " + o.record + " is not a regular file";
    } else if (!o.record.empty()) {
        fs::create_directories(o.record, ec);
        if (!fs::is_directory(o.record, ec)) return "--record: cannot make the folder " + o.record;
        if (::access(o.record.c_str(), W_OK) != 0)
            return "--record: the folder " + o.record + " is not writable";
    }
    return {};
}

void AddRenderOptions(CLI::App& app, RenderOptions& opts) {
    app.add_option("--screenshot", opts.screenshot, "Save a PNG of the last frame to FILE")
        ->type_name("FILE");
    app.add_option("--record", opts.record,
                   "Record a clip with sound (FILE.mp4, FILE.webm, FILE.gif) or a PNG of every rendered "
                   "frame into DIR")
        ->type_name("FILE|DIR");
    app.add_flag("--fullscreen", opts.fullscreen, "Fill the display with the window (F11 toggles)");
    app.add_flag("--screensaver", opts.screensaver,
                 "Full screen, buttons hidden, tapping by itself; a key, click or mouse move quits");
    app.add_option("--window-id", opts.windowId,
                   "Draw into this X11 window (decimal or 0x hex), as a screensaver")
        ->type_name("ID")
        ->check([](const std::string& s) {
            return ParseWindowId(s) ? std::string() : std::string("not a window id: ") + s;
        });
    app.add_flag("--root", opts.root, "Draw into the X11 root window, as a screensaver");
    app.add_flag(
        "--draw-all", opts.drawAll,
        "Headless --screenshot: draw every frame, not only the last two seconds (a soak, a profile)");
    app.add_option("--quality", opts.quality, "Draw-quality mode of this run (the stored preference is kept)")
        ->check(CLI::IsMember({"auto", "high", "mid", "low"}));
    const std::map<std::string, bool> apis{{"desktop", false}, {"es", true}};
    app.add_option("--gl", opts.es, "OpenGL flavour: desktop (4.3 core) or es (GLES 3.1, as on a phone)")
        ->transform(CLI::CheckedTransformer(apis, CLI::ignore_case))
        ->type_name("desktop|es");
}

RenderRuntime::Config RenderRuntime::ConfigOf(const RenderOptions& o, bool headless, int width, int height) {
    Config c;
    c.headless = headless;
    c.width = width;
    c.height = height;
    c.fullscreen = o.fullscreen || o.screensaver;
    c.screensaver = o.screensaver;
    if (const auto id = ParseWindowId(o.windowId)) c.nativeWindow = *id;
    if (o.root && !headless) c.nativeWindow = pf::X11RootWindow();
    c.es = o.es;
    c.screenshot = o.screenshot;
    c.record = o.record;
    return c;
}

std::unique_ptr<RenderRuntime> RenderRuntime::Create(const Config& cfg, std::string* error) {
    std::unique_ptr<RenderRuntime> rt(new RenderRuntime());
    rt->_cfg = cfg;

    pf::GfxDeviceConfig dc;
    dc.headless = cfg.headless;
    dc.fullscreen = cfg.fullscreen;
    dc.nativeWindow = cfg.nativeWindow;
    dc.es = cfg.es;
    dc.width = cfg.width;
    dc.height = cfg.height;
    const bool screenKnown = pf::Screen::width() > 0 && pf::Screen::height() > 0;
    if (cfg.headless && (dc.width <= 0 || dc.height <= 0)) {
        dc.width = screenKnown ? pf::Screen::width() : kDefaultW;
        dc.height = screenKnown ? pf::Screen::height() : kDefaultH;
    } else if (dc.width <= 0 || dc.height <= 0) {
        // The window shows the emulated phone: its shape, as large as the display allows.
        if (pf::VirtualDevice::installed() && screenKnown) {
            dc.width = pf::Screen::width();
            dc.height = pf::Screen::height();
        }
    }
    rt->_device = pf::GfxDevice::Create(dc, error);
    if (!rt->_device) return nullptr;
    if (rt->_device->vertexStorageBlocks() < 1)  // allowed by GLES 3.1; no phone we target does it
        std::fprintf(
            stderr,
            "slosh: this GL gives vertex shaders no storage buffers; the particles cannot be drawn\n");

    if (!cfg.record.empty() && pf::ClipFormatOf(cfg.record) == pf::ClipFormat::None) {
        std::error_code ec;
        std::filesystem::create_directories(cfg.record, ec);
        if (ec) {
            if (error) *error = "cannot make the folder " + cfg.record + ": " + ec.message();
            return nullptr;
        }
    }

    rt->_pipeline = std::make_unique<pf::RenderPipeline>(rt->_device.get());
    // Bright looks (highlights on glassy beads, pale backgrounds) roll off instead of clipping.
    rt->_pipeline->SetHighlightShoulder(HIGHLIGHT_SHOULDER);
    NormalMapBlurPostEffect::RegisterDefaults(rt->_pipeline->postStack());
    rt->_drawFeature = std::make_unique<DrawPtclRenderFeature>();
    rt->_blurFeature = std::make_unique<NormalMapBlurRenderFeature>(NormalMapBlurRenderFeature::Settings{
        pf::RenderPassEvent::BeforePostProcessing, NormalMapBlurRenderFeature::CreateMaterial()});
    rt->_pipeline->AddFeature(rt->_drawFeature.get());
    rt->_pipeline->AddFeature(rt->_blurFeature.get());
    InstallMatcapResolver();

    if (!cfg.headless) {
        rt->_sdlInput = std::make_unique<pf::SdlInputSource>();
        pf::Input::AddSource(rt->_sdlInput.get());
        RenderRuntime* self = rt.get();
        pf::SdlEventPump::Handlers on;
        on.resized = [self] { self->onWindowResized(); };
        on.key = [self](SDL_Keycode key) { return self->onWindowKey(key); };
        rt->_pump = std::make_unique<pf::SdlEventPump>(rt->_sdlInput.get(), std::move(on));
        if (cfg.screensaver) {
            rt->_pump->SetQuitOnInput(true);
            SDL_ShowCursor(SDL_DISABLE);
        }
        rt->reportWindowSize();
        rt->_sizeWatch.Asked(rt->windowPoints());
    }
    s_active = rt.get();
    if (cfg.installHook) {
        RenderRuntime* self = rt.get();
        rt->_hookId = pf::Engine::AddHook(pf::EnginePhase::Render, [self] { self->RenderNow(); });
        rt->_presentHookId =
            pf::Engine::AddHook(pf::EnginePhase::EndOfFrame, [self] { self->presentLate(false); });
    }
    return rt;
}

pf::RenderPipeline* RenderRuntime::ActivePipeline() {
    return s_active && s_active->_pipeline ? s_active->_pipeline.get() : nullptr;
}

// Returns -1, no advice, unless the GL draws in software and competes for the same cores. Then it
// is a quarter of them within the limits: 4 cores give 1, and an unknown count, reported as 0,
// also gives 1.
int RenderRuntime::computeThreadsBesideRenderer() const {
    if (!_device || !_device->softwareRenderer()) return -1;
    const int cores = int(std::thread::hardware_concurrency());
    return std::clamp(cores / 4, 1, MAX_COMPUTE_THREADS_BESIDE_SOFTWARE_GL);
}

RenderRuntime::~RenderRuntime() {
    Finish();
}

// Makes the window's actual size the screen's size. With an emulated phone the phone is resized,
// otherwise the screen is told directly, together with the display's density.
void RenderRuntime::reportWindowSize() {
    const int w = _device->width(), h = _device->height();
    if (w <= 0 || h <= 0) return;
    if (pf::VirtualDevice::installed()) {
        pf::VirtualDevice::SetSize(w, h);
    } else {
        pf::Screen::ReportSize(w, h);
        auto* win = static_cast<SDL_Window*>(_device->sdlWindow());
        float ddpi = 0.f;
        // SDL returns 0 on success; on failure the density known so far stays.
        if (win && SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(win), &ddpi, nullptr, nullptr) == 0)
            pf::Screen::ReportDpi(ddpi);
    }
    _shown = {w, h};
    // Clearing the request lets followDevice ask for the same size again later.
    _asked = {};
    if (_sdlInput) {
        int pw = 0, ph = 0;
        // Input needs the size in SDL window units, which can differ from the device's pixels on a
        // high-density display.
        SDL_GetWindowSize(static_cast<SDL_Window*>(_device->sdlWindow()), &pw, &ph);
        _sdlInput->SetWindowSize(pw, ph);
    }
}

pf::Vec2Int RenderRuntime::windowPoints() const {
    int w = 0, h = 0;
    if (auto* win = static_cast<SDL_Window*>(_device->sdlWindow())) SDL_GetWindowSize(win, &w, &h);
    return {w, h};
}

// A size the program did not ask for is the user's; one that fills the display is not a size
// they chose.
void RenderRuntime::onWindowResized() {
    if (auto* win = static_cast<SDL_Window*>(_device->sdlWindow())) {
        const Uint32 fills = SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP;
        _sizeWatch.Changed(windowPoints(), (SDL_GetWindowFlags(win) & fills) != 0);
    }
    reportWindowSize();
}

std::optional<pf::Vec2Int> RenderRuntime::userWindowSize() const {
    if (_cfg.nativeWindow != 0) return std::nullopt;
    return _sizeWatch.userSize();
}

// Headless there is no window to negotiate with, so the target simply takes the screen's size.
// RenderNow calls this too, so a change made after the events were pumped still reaches the same
// frame.
void RenderRuntime::followScreen() {
    if (!_device || !_device->headless()) return;
    const int w = pf::Screen::width(), h = pf::Screen::height();
    if (w > 0 && h > 0 && (w != _device->width() || h != _device->height())) _device->Resize(w, h);
}

// The emulated phone turned or was given a new size (R / T, a script): the window takes the
// new shape, fitted to the display. A fullscreen window cannot turn, so the screen snaps back to
// it; so it does when the window keeps its size.
void RenderRuntime::followDevice() {
    const pf::Vec2Int screen{pf::Screen::width(), pf::Screen::height()};
    if (screen.x <= 0 || screen.y <= 0 || screen == _shown || screen == _asked) return;
    _asked = screen;
    if (!_cfg.fullscreen) {
        _device->Resize(screen.x, screen.y);
        _sizeWatch.Asked(windowPoints());
    }
    if (_device->size() == _shown) reportWindowSize();
}

void RenderRuntime::PumpEvents() {
    if (!_device) return;
    if (_device->headless()) {
        followScreen();
        return;
    }
    followDevice();
    _pump->Pump();
}

bool RenderRuntime::onWindowKey(int key) {
    if (key == SDLK_F9) {
        toggleWindowClip();
        return true;
    }
    if (key == SDLK_F11) {
        toggleFullscreen();
        return true;
    }
    if (key != SDLK_F12) return false;
    _shotRequested = true;
    return true;
}

// F11: full screen and back. The screen's new size arrives with the window's resize event.
void RenderRuntime::toggleFullscreen() {
    if (_cfg.nativeWindow != 0) return;
    const bool on = !_device->fullscreen();
    _device->SetFullscreen(on);
    _cfg.fullscreen = on;
}

// F9: a clip of the window into the pictures folder; the second press finishes it. A clip given
// on the command line is not interrupted.
void RenderRuntime::toggleWindowClip() {
    if (!_cfg.record.empty()) return;
    if (_clip && _clip->recording()) {
        const std::string path = _clip->path();
        const bool saved = _clip->Stop();
        if (saved) std::fprintf(stderr, "slosh: clip saved to %s\n", path.c_str());
        if (_clipListener) _clipListener(saved ? path : std::string());
        return;
    }
    if (!_clip) _clip = std::make_unique<ClipCapture>();
    const std::string path = NextClipPath();
    std::string why;
    if (_clip->Start(path, *_device, 60, /*waitForEncoder=*/false, why))
        std::fprintf(stderr, "slosh: recording %s (F9 stops)\n", path.c_str());
    else {
        std::fprintf(stderr, "slosh: cannot record %s: %s\n", path.c_str(), why.c_str());
        if (_clipListener) _clipListener(std::string());
    }
}

// Drawn after the frame went to the clip, so the clip never shows it.
void RenderRuntime::drawRecordingDot() {
    const pf::Vec2Int s = _device->size();
    const float r = std::max(5.f, 0.018f * float(std::min(s.x, s.y)));
    pf::DrawScreenDisc(*_device, {float(s.x) - 3.f * r, float(s.y) - 3.f * r}, r, {0.92f, 0.16f, 0.12f, 1.f});
}

void RenderRuntime::syncPostProfile() {
    ContentM* cm = ContentM::ST();
    std::shared_ptr<pf::PostProfile> p = cm ? cm->m_PostProcess : nullptr;
    // Runs before every drawn frame, so the usual case of an unchanged profile must cost nothing.
    // On a change the old profile leaves the stack before the new one enters, and _profile keeps
    // the one in use alive even if the content manager drops it.
    if (p == _profile) return;
    if (_profile) _pipeline->postStack().RemoveProfile(_profile.get());
    _profile = std::move(p);
    if (_profile) _pipeline->postStack().AddProfile(_profile);
}

namespace {
double MsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}
}  // namespace

void RenderRuntime::RenderNow() {
    if (!_device || _finished) return;
    auto t0 = std::chrono::steady_clock::now();
    presentLate(true);
    _showMs = MsSince(t0);
    t0 = std::chrono::steady_clock::now();
    followScreen();
    syncPostProfile();
    const pf::Vec2Int size = _device->size();
    pf::CollectCameraData(float(size.x) / float(std::max(1, size.y)), _cams);
    _pipeline->RenderFrame(_cams);
    recordFrame();
    if (_shotRequested) {
        _shotRequested = false;
        const std::string path = NextShotPath(_f12Shots);
        if (SaveScreenshot(path))
            std::fprintf(stderr, "slosh: screenshot saved to %s\n", path.c_str());
        else
            std::fprintf(stderr, "slosh: cannot write the screenshot %s\n", path.c_str());
    }
    if (!_device->headless() && recordingClip()) drawRecordingDot();
    if (_device->headless()) {
        _device->Present();
        _drawMs = MsSince(t0);
    } else {
        _drawMs = MsSince(t0);
        // The frame is drawn while the next one simulates, and shown when that one ends.
        _device->Flush();
        _presentPending = true;
        _pendingFrame = pf::Time::frameCount();
    }
}

bool RenderRuntime::recordingClip() const {
    return _clip && _clip->recording();
}

void RenderRuntime::recordFrame() {
    if (_cfg.record.empty()) {
        if (_clip) _clip->AddFrame(*_device);
        return;
    }
    if (pf::ClipFormatOf(_cfg.record) != pf::ClipFormat::None) {
        // Begun with the first frame, when the sound runs too, so both tracks start together.
        if (!_clipStarted) {
            _clipStarted = true;
            _clip = std::make_unique<ClipCapture>();
            std::string why;
            if (!_clip->Start(_cfg.record, *_device, _cfg.fps, _device->headless(), why)) {
                std::fprintf(stderr, "slosh: cannot record %s: %s\n", _cfg.record.c_str(), why.c_str());
                _picturesFailed = true;
            }
        }
        _clip->AddFrame(*_device);
        return;
    }
    const std::string path = RecordPath(_cfg.record, _recorded + 1);
    if (SaveScreenshot(path)) {
        ++_recorded;
    } else {
        // One line for the first lost frame; the run then ends with a failure.
        if (!_picturesFailed)
            std::fprintf(stderr, "slosh: cannot write the recorded frame %s\n", path.c_str());
        _picturesFailed = true;
    }
}

void RenderRuntime::presentLate(bool now) {
    if (!_presentPending || !_device) return;
    // For a frame drawn at count 120, the end-of-frame hook of 120 returns here and that of 121
    // presents. If a new render comes first, its call with now set has already shown the picture
    // and cleared the flag.
    if (!now && pf::Time::frameCount() <= _pendingFrame) return;
    _presentPending = false;
    _device->Present();
}

bool RenderRuntime::SaveScreenshot(const std::string& path) {
    return _device && pf::SaveScreenshot(*_device, path);
}

void RenderRuntime::Finish() {
    if (s_active == this) s_active = nullptr;
    if (_finished) return;
    _finished = true;
    if (_hookId) pf::Engine::RemoveHook(_hookId);
    if (_presentHookId) pf::Engine::RemoveHook(_presentHookId);
    _hookId = _presentHookId = 0;
    presentLate(true);
    // A picture drawn without one of its shaders is not the picture asked for: none is written
    // (the run ends as failed and names the shaders).
    if (_device && !_cfg.screenshot.empty() && pf::ShaderLibrary::Default().failedShaders().empty()) {
        // Headless, the screen keeps the last frame; a window's back buffer does not survive
        // the swap, so the frame is drawn once more.
        if (!_device->headless() || _pipeline->framesRendered() == 0) {
            syncPostProfile();
            const pf::Vec2Int size = _device->size();
            pf::CollectCameraData(float(size.x) / float(std::max(1, size.y)), _cams);
            _pipeline->RenderFrame(_cams);
        }
        if (!SaveScreenshot(_cfg.screenshot)) {
            std::fprintf(stderr, "slosh: cannot write the screenshot %s\n", _cfg.screenshot.c_str());
            _picturesFailed = true;
        }
    }
    if (_clip && !_clip->Stop()) _picturesFailed = true;
    _clip.reset();
    if (_sdlInput) pf::Input::RemoveSource(_sdlInput.get());
    if (_pipeline) {
        if (_profile) _pipeline->postStack().RemoveProfile(_profile.get());
        _profile.reset();
        _pipeline->RemoveFeature(_drawFeature.get());
        _pipeline->RemoveFeature(_blurFeature.get());
    }
    _blurFeature.reset();
    _drawFeature.reset();
    _pipeline.reset();
    _pump.reset();
    _sdlInput.reset();
    // The device itself stays until the runtime goes: the GPU compute backend may still hold the
    // fluid's buffers on it. GL objects the scene holds after that (the particle material's
    // buffer) become inert with the device; they are never deleted twice.
}
