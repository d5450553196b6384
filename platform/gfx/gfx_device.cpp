#include "platform/gfx/gfx_device.h"

#include "platform/gfx/gl_api.h"

#include <SDL.h>
#include <epoxy/egl.h>

#include <algorithm>
#include <cmath>

namespace pf {

namespace {
GfxDevice* g_current = nullptr;
uint32_t g_generation = 0;

void SetError(std::string* error, std::string msg) {
    if (error) *error = std::move(msg);
}
}  // namespace

Vec2Int FitPortraitWindow(Vec2Int usable, float aspect) {
    if (usable.x <= 0 || usable.y <= 0 || !(aspect > 0.f)) return {450, 1000};
    constexpr float kMargin = 0.92f;  // leave room for the title bar and panels
    float h = std::floor(usable.y * kMargin);
    float w = std::round(h / aspect);
    if (w > usable.x * kMargin) {
        w = std::floor(usable.x * kMargin);
        h = std::round(w * aspect);
    }
    return {std::max(1, int(w)), std::max(1, int(h))};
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
    bool ok = cfg.headless ? dev->InitHeadless(cfg, error) : dev->InitWindow(cfg, error);
    if (!ok) return nullptr;  // the destructor releases whatever was made
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 43) {
        SetError(error, "OpenGL 4.3 is not available");
        return nullptr;
    }
    dev->DetectFeatures();
    if (dev->_headless && !dev->CreateScreenTarget(dev->_w, dev->_h)) {
        SetError(error, "cannot create the offscreen screen");
        return nullptr;
    }
    dev->_generation = ++g_generation;
    g_current = dev.get();
    dev->DrainErrors();
    return dev;
}

bool GfxDevice::InitHeadless(const GfxDeviceConfig& cfg, std::string* error) {
    _headless = true;
    _w = cfg.width > 0 ? cfg.width : 1080;
    _h = cfg.height > 0 ? cfg.height : 2400;

    EGLDisplay dpy = EGL_NO_DISPLAY;
    bool surfaceless = false;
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
    _eglDisplay = dpy;
    if (!eglBindAPI(EGL_OPENGL_API)) {
        SetError(error, "EGL cannot bind desktop OpenGL");
        return false;
    }
    const EGLint ctxAttribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 4,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    const std::string_view dpyExt =
        eglQueryString(dpy, EGL_EXTENSIONS) ? eglQueryString(dpy, EGL_EXTENSIONS) : "";
    const bool canSurfaceless = dpyExt.find("EGL_KHR_surfaceless_context") != std::string_view::npos;
    const bool configless = dpyExt.find("EGL_KHR_no_config_context") != std::string_view::npos ||
                            dpyExt.find("EGL_MESA_configless_context") != std::string_view::npos;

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
                                 EGL_OPENGL_BIT,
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
    if (surf == EGL_NO_SURFACE || ctx == EGL_NO_CONTEXT || !eglMakeCurrent(dpy, surf, surf, ctx)) {
        if (ctx != EGL_NO_CONTEXT) eglDestroyContext(dpy, ctx);
        if (surf != EGL_NO_SURFACE) eglDestroySurface(dpy, surf);
        SetError(error, "cannot create an EGL OpenGL 4.3 context");
        return false;
    }
    _eglSurface = surf;
    _eglContext = ctx;
    return true;
}

bool GfxDevice::InitWindow(const GfxDeviceConfig& cfg, std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        SetError(error, std::string("SDL video: ") + SDL_GetError());
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);

    int w = cfg.width, h = cfg.height;
    if (w <= 0 || h <= 0) {
        SDL_Rect usable{0, 0, 0, 0};
        SDL_GetDisplayUsableBounds(0, &usable);
        Vec2Int fit = FitPortraitWindow({usable.w, usable.h});
        w = fit.x;
        h = fit.y;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (cfg.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* win =
        SDL_CreateWindow(cfg.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!win) {
        SetError(error, std::string("SDL window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    _window = win;
    SDL_GLContext ctx = SDL_GL_CreateContext(win);
    if (!ctx) {
        SetError(error, std::string("SDL GL context: ") + SDL_GetError());
        return false;
    }
    _glContext = ctx;
    SDL_GL_SetSwapInterval(cfg.vsync ? 1 : 0);
    return true;
}

void GfxDevice::DetectFeatures() {
    // Float colour targets are core in desktop GL; GLES needs EXT_color_buffer_float.
    _floatTargets = epoxy_is_desktop_gl() || epoxy_has_gl_extension("GL_EXT_color_buffer_float");
}

bool GfxDevice::CreateScreenTarget(int w, int h) {
    glGenTextures(1, &_screenTex);
    glBindTexture(GL_TEXTURE_2D, _screenTex);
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
    _screenFbo = _screenTex = 0;
}

int GfxDevice::width() const {
    if (_headless || !_window) return _w;
    int w = 0, h = 0;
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
    if (w <= 0 || h <= 0) return;
    if (_headless) {
        if (w == _w && h == _h) return;
        DestroyScreenTarget();
        CreateScreenTarget(w, h);
    } else if (_window) {
        SDL_SetWindowSize(static_cast<SDL_Window*>(_window), w, h);
    }
}

void GfxDevice::Present() {
    if (_window)
        SDL_GL_SwapWindow(static_cast<SDL_Window*>(_window));
    else
        glFlush();
}

void GfxDevice::Finish() {
    glFinish();
}

int GfxDevice::DrainErrors() {
    int n = 0;
    while (glGetError() != GL_NO_ERROR && n < 64) ++n;
    return n;
}

std::string GfxDevice::rendererName() const {
    const auto* s = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return s ? s : "";
}

GfxDevice::~GfxDevice() {
    if (_eglContext || _glContext) DestroyScreenTarget();
    if (_eglDisplay) {
        auto dpy = static_cast<EGLDisplay>(_eglDisplay);
        eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (_eglContext) eglDestroyContext(dpy, static_cast<EGLContext>(_eglContext));
        if (_eglSurface) eglDestroySurface(dpy, static_cast<EGLSurface>(_eglSurface));
        eglTerminate(dpy);
    }
    if (_glContext) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_glContext));
    if (_window) {
        SDL_DestroyWindow(static_cast<SDL_Window*>(_window));
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (g_current == this) g_current = nullptr;
}

}  // namespace pf
