/*
 * Makes the one GL context the program draws with, either without a window through EGL or in an
 * SDL window, and answers for its size, limits and presentation. Creation brings up a context and
 * makes it current, checks the GL version, reads the limits and, when headless, builds a
 * texture-backed framebuffer that stands in for the screen. Each step stores what it made in the
 * device at once, so a failure at any point is cleaned up by the destructor. Later calls branch on
 * the same state: headless sizes come from stored numbers, window sizes are asked of SDL each
 * time.
 */
#include "platform/gfx/gfx_device.h"

#include "platform/gfx/gl_api.h"

#include <SDL.h>
#include <epoxy/egl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

namespace pf {

namespace {
// Not an owner: the caller of Create holds the device. It is set only when creation has fully
// succeeded and cleared by that device's destructor, so a second device can be made only after the
// first is gone.
GfxDevice* g_current = nullptr;
// Counts successful creations and is not reset when a device dies, so a device made after another
// gets a different number: the first has 1, the next 2.
uint32_t g_generation = 0;

void SetError(std::string* error, std::string msg) {
    // Callers may pass null when they don't want the reason; the message is then dropped.
    if (error) *error = std::move(msg);
}
}  // namespace

constexpr float kMargin = 0.92f;  // leave room for the title bar and panels

// The aspect here is height / width, the inverse of the camera's. Height is tried first and width
// follows; if that is too wide, width decides instead. With 800x1000 usable and aspect 0.5, h =
// 920 gives w = 1840, over the limit of 736, so the result is 736x368.
Vec2Int FitPortraitWindow(Vec2Int usable, float aspect) {
    // Written as !(aspect > 0) so that NaN is caught along with zero and negative values; a fixed
    // size is returned for all of them.
    if (usable.x <= 0 || usable.y <= 0 || !(aspect > 0.f)) return {450, 1000};
    float h = std::floor(usable.y * kMargin);
    float w = std::round(h / aspect);
    if (w > usable.x * kMargin) {
        w = std::floor(usable.x * kMargin);
        h = std::round(w * aspect);
    }
    // An extreme aspect can round one side down to 0, which is no valid window size.
    return {std::max(1, int(w)), std::max(1, int(h))};
}

// Keeps the wanted size when both sides fit within the margin, otherwise shrinks it with its
// proportions. For example, 1080x2400 on a usable 1920x1040 is too tall: the height becomes
// floor(956.8) = 956 and the width 956 / 2.222 = 430.
Vec2Int FitWindow(Vec2Int wanted, Vec2Int usable) {
    if (wanted.x <= 0 || wanted.y <= 0) return FitPortraitWindow(usable);
    // With the display's usable area unknown there is nothing to fit to, so the wish is taken as
    // it is.
    if (usable.x <= 0 || usable.y <= 0) return wanted;
    if (wanted.x <= usable.x * kMargin && wanted.y <= usable.y * kMargin) return wanted;
    return FitPortraitWindow(usable, float(wanted.y) / float(wanted.x));
}

GfxDevice* GfxDevice::current() {
    return g_current;
}

std::unique_ptr<GfxDevice> GfxDevice::Create(const GfxDeviceConfig& cfg, std::string* error) {
    if (g_current) {
        SetError(error, "a graphics device already exists");
        return nullptr;
    }
    std::unique_ptr<GfxDevice> dev(new GfxDevice());
    dev->_es = cfg.es;
    bool ok = cfg.headless ? dev->InitHeadless(cfg, error) : dev->InitWindow(cfg, error);
    if (!ok) return nullptr;  // the destructor releases whatever was made
    // epoxy reports the version as major * 10 + minor, so 31 is 3.1 and 43 is 4.3. It asks the
    // current context, so this must come after the init step. The desktop test is needed as well
    // because the two numbering schemes are separate.
    const bool versionOk = cfg.es ? !epoxy_is_desktop_gl() && epoxy_gl_version() >= 31
                                  : epoxy_is_desktop_gl() && epoxy_gl_version() >= 43;
    if (!versionOk) {
        SetError(error, cfg.es ? "OpenGL ES 3.1 is not available" : "OpenGL 4.3 is not available");
        return nullptr;
    }
    dev->DetectFeatures();
    // Checked after DetectFeatures, which fills _maxSide, and before the texture is allocated. A
    // window is left out because its pixels belong to the window system, not to a texture made
    // here.
    if (dev->_headless && (dev->_w > dev->_maxSide || dev->_h > dev->_maxSide)) {
        SetError(error, "the size " + std::to_string(dev->_w) + "x" + std::to_string(dev->_h) +
                            " is larger than this GL can draw (" + std::to_string(dev->_maxSide) +
                            " a side)");
        return nullptr;
    }
    if (dev->_headless && !dev->CreateScreenTarget(dev->_w, dev->_h)) {
        SetError(error, "cannot create the offscreen screen");
        return nullptr;
    }
    dev->_generation = ++g_generation;
    g_current = dev.get();
    // Clears errors left over from setup, so that a later count covers only what was done after
    // creation.
    dev->DrainErrors();
    return dev;
}

bool GfxDevice::InitHeadless(const GfxDeviceConfig& cfg, std::string* error) {
    _headless = true;
    // A width or height of zero or less selects its default separately, so a config may give just
    // one of them.
    _w = cfg.width > 0 ? cfg.width : 1080;
    _h = cfg.height > 0 ? cfg.height : 2400;

    EGLDisplay dpy = EGL_NO_DISPLAY;
    bool surfaceless = false;
    // Asking without a display returns the client extensions, or null where EGL does not support
    // that query; hence the null test before the search.
    const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (clientExt &&
        std::string_view(clientExt).find("EGL_MESA_platform_surfaceless") != std::string_view::npos) {
        dpy = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        surfaceless = dpy != EGL_NO_DISPLAY;
    }
    if (dpy == EGL_NO_DISPLAY) dpy = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) {
        SetError(error, "no EGL display");
        return false;
    }
    // Stored as soon as it is initialized, so that the destructor terminates it if any later step
    // fails.
    _eglDisplay = dpy;
    if (!eglBindAPI(cfg.es ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) {
        SetError(error, cfg.es ? "EGL cannot bind OpenGL ES" : "EGL cannot bind desktop OpenGL");
        return false;
    }
    const EGLint desktopAttribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     4,
                                     EGL_CONTEXT_MINOR_VERSION,
                                     3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
    const EGLint esAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 1, EGL_NONE};
    const EGLint* ctxAttribs = cfg.es ? esAttribs : desktopAttribs;
    const std::string_view dpyExt =
        eglQueryString(dpy, EGL_EXTENSIONS) ? eglQueryString(dpy, EGL_EXTENSIONS) : "";
    const bool canSurfaceless = dpyExt.find("EGL_KHR_surfaceless_context") != std::string_view::npos;
    const bool configless = dpyExt.find("EGL_KHR_no_config_context") != std::string_view::npos ||
                            dpyExt.find("EGL_MESA_configless_context") != std::string_view::npos;

    // With these extensions a context can be current with no surface and no config at all. If the
    // attempt fails, the context is destroyed and control goes on to the pbuffer below instead of
    // giving up.
    if (surfaceless || (canSurfaceless && configless)) {
        EGLContext ctx = eglCreateContext(dpy, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, ctxAttribs);
        if (ctx != EGL_NO_CONTEXT && eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
            _eglContext = ctx;
            return true;
        }
        if (ctx != EGL_NO_CONTEXT) eglDestroyContext(dpy, ctx);
    }
    // Fallback: a tiny pbuffer just to make the context current; drawing goes to our own FBO.
    const EGLint cfgAttribs[] = {EGL_SURFACE_TYPE,
                                 EGL_PBUFFER_BIT,
                                 EGL_RENDERABLE_TYPE,
                                 cfg.es ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(dpy, cfgAttribs, &config, 1, &count) || count < 1) {
        SetError(error, "no EGL config for a pbuffer");
        return false;
    }
    const EGLint pbAttribs[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
    EGLSurface surf = eglCreatePbufferSurface(dpy, config, pbAttribs);
    EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, ctxAttribs);
    // The surface and context are still locals here, unknown to the destructor, so a partial
    // failure has to release them by hand before returning.
    if (surf == EGL_NO_SURFACE || ctx == EGL_NO_CONTEXT || !eglMakeCurrent(dpy, surf, surf, ctx)) {
        if (ctx != EGL_NO_CONTEXT) eglDestroyContext(dpy, ctx);
        if (surf != EGL_NO_SURFACE) eglDestroySurface(dpy, surf);
        SetError(error, cfg.es ? "cannot create an EGL OpenGL ES 3.1 context"
                               : "cannot create an EGL OpenGL 4.3 context");
        return false;
    }
    _eglSurface = surf;
    _eglContext = ctx;
    return true;
}

namespace {

// SDL quietly falls back to drivers that show nothing (an unreachable DISPLAY ends on
// "offscreen"); a window there would run unseen. They count only when asked for by name.
bool IsInvisibleVideoDriver(const char* name) {
    // SDL returns null when no video driver is initialized, which also means that no window could
    // be seen.
    if (!name) return true;
    const std::string_view n(name);
    if (n != "offscreen" && n != "dummy" && n != "evdev") return false;
    // The name must match exactly: SDL_VIDEODRIVER=offscreen allows that driver, while a list such
    // as "x11,offscreen" does not.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return !(asked && n == asked);
}

}  // namespace

bool GfxDevice::InitWindow(const GfxDeviceConfig& cfg, std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        SetError(error, std::string("SDL video: ") + SDL_GetError());
        return false;
    }
    // Set before the first early return, so that the destructor balances the successful
    // SDL_InitSubSystem.
    _sdlVideo = true;
    if (IsInvisibleVideoDriver(SDL_GetCurrentVideoDriver())) {
        const char* display = SDL_getenv("DISPLAY");
        SetError(error, std::string("no display can be reached at DISPLAY=") + (display ? display : ""));
        return false;
    }
    // SDL reads these attributes when the window and its context are created, so they have to be
    // set before either window path.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, cfg.es ? 3 : 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, cfg.es ? 1 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        cfg.es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);

    if (cfg.nativeWindow != 0) return InitForeignWindow(cfg, error);
    SDL_Rect usable{0, 0, 0, 0};
    // On failure the area stays zero, which makes FitWindow keep the configured size.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 0, 0};
    Vec2Int size = FitWindow({cfg.width, cfg.height}, {usable.w, usable.h});
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    SDL_Rect full{0, 0, 0, 0};
    if (cfg.fullscreen && SDL_GetDisplayBounds(0, &full) == 0 && full.w > 0 && full.h > 0) {
        // Made at the display's size and origin: without a window manager the fullscreen request
        // is never granted, and SDL would report a drawable the window does not have.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        size = {full.w, full.h};
        x = full.x;
        y = full.y;
    }
    SDL_Window* win = SDL_CreateWindow(cfg.title.c_str(), x, y, size.x, size.y, flags);
    if (!win) {
        SetError(error, std::string("SDL window: ") + SDL_GetError());
        return false;
    }
    _window = win;
    return CreateWindowContext(cfg, error);
}

bool GfxDevice::CreateWindowContext(const GfxDeviceConfig& cfg, std::string* error) {
    // SDL also makes the new context current, which the version and feature queries in Create rely
    // on.
    SDL_GLContext ctx = SDL_GL_CreateContext(static_cast<SDL_Window*>(_window));
    if (!ctx) {
        SetError(error, std::string("SDL GL context: ") + SDL_GetError());
        return false;
    }
    _glContext = ctx;
    // The result is not checked: a driver that refuses the swap interval does not make creation
    // fail.
    SDL_GL_SetSwapInterval(cfg.vsync ? 1 : 0);
    return true;
}

// The window belongs to someone else (it is never resized, moved or closed by us); SDL draws GL
// into it when told before it wraps the window.
bool GfxDevice::InitForeignWindow(const GfxDeviceConfig& cfg, std::string* error) {
    SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
    SDL_Window* win = SDL_CreateWindowFrom(reinterpret_cast<void*>(uintptr_t(cfg.nativeWindow)));
    if (!win) {
        SetError(error,
                 "cannot draw into the window " + std::to_string(cfg.nativeWindow) + ": " + SDL_GetError());
        return false;
    }
    _window = win;
    // From here on SetFullscreen and Resize leave the window alone.
    _foreign = true;
    return CreateWindowContext(cfg, error);
}

// Without a window manager the request alone is never granted, so the window is also moved and
// sized by hand, to the display and back to where it was.
void GfxDevice::SetFullscreen(bool on) {
    if (_headless || !_window || _foreign) return;
    auto* win = static_cast<SDL_Window*>(_window);
    if (on) {
        SDL_Rect full{0, 0, 0, 0};
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(win), &full) != 0 || full.w <= 0) return;
        // The rectangle must be read before the window is moved, since it is what switching
        // fullscreen off goes back to.
        SDL_GetWindowPosition(win, &_windowed.x, &_windowed.y);
        SDL_GetWindowSize(win, &_windowed.w, &_windowed.h);
        SDL_SetWindowPosition(win, full.x, full.y);
        SDL_SetWindowSize(win, full.w, full.h);
        SDL_SetWindowFullscreen(win, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        // Fullscreen is left first, so that the size and position below apply to the ordinary
        // window. The rectangle is restored only if its width shows that one was saved.
        SDL_SetWindowFullscreen(win, 0);
        if (_windowed.w > 0) {
            SDL_SetWindowSize(win, _windowed.w, _windowed.h);
            SDL_SetWindowPosition(win, _windowed.x, _windowed.y);
        }
    }
}

bool GfxDevice::fullscreen() const {
    if (_headless || !_window) return false;
    // SDL_WINDOW_FULLSCREEN_DESKTOP is made of more than one bit and shares one with plain
    // fullscreen, so the whole mask is compared; a non-zero test would accept both modes.
    return (SDL_GetWindowFlags(static_cast<SDL_Window*>(_window)) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
           SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void GfxDevice::DetectFeatures() {
    // Float colour targets are core in desktop GL; GLES needs EXT_color_buffer_float.
    _floatTargets = epoxy_is_desktop_gl() || epoxy_has_gl_extension("GL_EXT_color_buffer_float");
    GLint tex = 0, rb = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &tex);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &rb);
    // The smaller limit counts, so that a size within it suits textures and renderbuffers alike.
    // The lower bound of 1 keeps the limit positive even if a query leaves its zero.
    _maxSide = std::max(1, std::min(tex, rb));
    glGetIntegerv(GL_MAX_VERTEX_SHADER_STORAGE_BLOCKS, &_vertexStorageBlocks);
    const std::string name = rendererName();
    _software = IsSoftwareRendererName(name);
}

bool GfxDevice::IsSoftwareRendererName(std::string_view rendererName) {
    std::string n(rendererName);
    // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
    // char can hold. The match is then a lower-case substring, so "llvmpipe (LLVM ...)" counts as
    // software.
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software", "swiftshader"})
        if (n.find(soft) != std::string::npos) return true;
    return false;
}

bool GfxDevice::CreateScreenTarget(int w, int h) {
    glGenTextures(1, &_screenTex);
    glBindTexture(GL_TEXTURE_2D, _screenTex);
    // This storage is immutable: its size cannot change later, which is why Resize deletes the
    // target and makes a new one.
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, w, h);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &_screenFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _screenFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _screenTex, 0);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    _w = w;
    _h = h;
    return ok;
}

void GfxDevice::DestroyScreenTarget() {
    if (_screenFbo) glDeleteFramebuffers(1, &_screenFbo);
    if (_screenTex) glDeleteTextures(1, &_screenTex);
    // Zeroed names make a repeated call do nothing.
    _screenFbo = _screenTex = 0;
}

int GfxDevice::width() const {
    if (_headless || !_window) return _w;
    int w = 0, h = 0;
    // The drawable size is in pixels, which on a high-density display differs from the window size
    // in points. Asking each time picks up resizes by the user without any event handling here.
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(_window), &w, &h);
    return w;
}

int GfxDevice::height() const {
    if (_headless || !_window) return _h;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(_window), &w, &h);
    return h;
}

void GfxDevice::Resize(int w, int h) {
    // Sizes out of range are ignored without a report, and the present size stays.
    if (w <= 0 || h <= 0 || w > _maxSide || h > _maxSide) return;
    if (_headless) {
        if (w == _w && h == _h) return;
        // The old target goes first, because CreateScreenTarget overwrites the stored names and
        // the old objects could then no longer be deleted.
        DestroyScreenTarget();
        CreateScreenTarget(w, h);
    } else if (_window && !_foreign) {
        // Pixels to window points (a high-density display has more than one pixel a point), then
        // fitted to the display the window is on.
        auto* win = static_cast<SDL_Window*>(_window);
        int pw = 0, ph = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(win, &pw, &ph);
        SDL_GL_GetDrawableSize(win, &dw, &dh);
        // For a window 450 points wide with a 900 pixel drawable the ratio is 2, so a wish of 1080
        // pixels becomes 540 points. If either width is unknown, one pixel per point is assumed.
        const float ratio = (pw > 0 && dw > 0) ? float(dw) / float(pw) : 1.f;
        const Vec2Int points{std::max(1, int(std::lround(w / ratio))),
                             std::max(1, int(std::lround(h / ratio)))};
        SDL_Rect usable{0, 0, 0, 0};
        // SDL gives a negative index when it cannot tell the display; the first display is used
        // then.
        if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(win)), &usable) != 0)
            usable = {0, 0, 0, 0};
        const Vec2Int fit = FitWindow(points, {usable.w, usable.h});
        SDL_SetWindowSize(win, fit.x, fit.y);
    }
}

void GfxDevice::Present() {
    if (_window)
        SDL_GL_SwapWindow(static_cast<SDL_Window*>(_window));
    else
        glFlush();
}

void GfxDevice::Flush() {
    glFlush();
}

void GfxDevice::Finish() {
    glFinish();
}

int GfxDevice::DrainErrors() {
    // glGetError hands out one recorded error per call, so it is called until none is left. The
    // cap of 64 ends the loop where GL keeps reporting errors, as it may without a working
    // context.
    int n = 0;
    while (glGetError() != GL_NO_ERROR && n < 64) ++n;
    return n;
}

GfxDevice::LiveObjects GfxDevice::CountLiveObjects(uint32_t maxName) const {
    LiveObjects n;
    // GL has no call that lists objects, so each name from 1 to maxName is probed; objects with
    // higher names are not counted. Name 0 is never an object. A name that was generated but not
    // yet bound does not count as a buffer, texture or framebuffer.
    for (GLuint name = 1; name <= maxName; ++name) {
        n.buffers += glIsBuffer(name) ? 1 : 0;
        n.programs += glIsProgram(name) ? 1 : 0;
        n.textures += glIsTexture(name) ? 1 : 0;
        n.framebuffers += glIsFramebuffer(name) ? 1 : 0;
    }
    return n;
}

std::string GfxDevice::rendererName() const {
    const auto* s = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString returns null on an error, and a std::string must not be built from null.
    return s ? s : "";
}

GfxDevice::~GfxDevice() {
    // Deleting GL objects needs the context still current, so this comes before any teardown. A
    // device whose init failed early has no context and must make no GL calls.
    if (_eglContext || _glContext) DestroyScreenTarget();
    if (_eglDisplay) {
        auto dpy = static_cast<EGLDisplay>(_eglDisplay);
        // The context is released from the thread first, because EGL puts off destroying one that
        // is still current.
        eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (_eglContext) eglDestroyContext(dpy, static_cast<EGLContext>(_eglContext));
        if (_eglSurface) eglDestroySurface(dpy, static_cast<EGLSurface>(_eglSurface));
        eglTerminate(dpy);
    }
    // The reverse of the order of creation: the context before its window, and the video subsystem
    // last.
    if (_glContext) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_glContext));
    if (_window) SDL_DestroyWindow(static_cast<SDL_Window*>(_window));
    if (_sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (g_current == this) g_current = nullptr;
}

}  // namespace pf
