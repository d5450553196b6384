#include "platform/input/page_events.h"

#ifdef __EMSCRIPTEN__
#include "platform/device/screen.h"
#include "platform/device/sensors.h"
#include "platform/input/sdl_input_source.h"
#include "platform/scene/application.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

namespace pf {
namespace {

// Any id SDL never gives a sensor of its own (it has none in a browser).
constexpr int32_t kPageMotionId = -1000;
SdlInputSource* g_input = nullptr;
bool g_hidden = false;

EM_BOOL OnMotion(int, const EmscriptenDeviceMotionEvent* e, void*) {
    if (!g_input) return EM_FALSE;
    // The page reports the reaction to gravity in the screen's frame, in m/s², as SDL's sensors do.
    // Emscripten 3.1.6 never fills supportedFields: a missing reading comes as NaN, which the input
    // source drops.
    const float ms2[3] = {float(e->accelerationIncludingGravityX), float(e->accelerationIncludingGravityY),
                          float(e->accelerationIncludingGravityZ)};
    g_input->ReportAcceleration(ms2);
    return EM_FALSE;
}

// The screen's safe-area insets (a notch, rounded corners, the home bar) in CSS pixels, read off
// a probe padded by them: left, top, right, bottom.
// clang-format off
EM_JS(void, readSafeInsets, (float* out), {
    var probe = document.getElementById("slosh-safe-probe");
    if (!probe) {
        probe = document.createElement("div");
        probe.id = "slosh-safe-probe";
        probe.style.cssText = "position:fixed;visibility:hidden;pointer-events:none;" +
                              "padding:env(safe-area-inset-top) env(safe-area-inset-right) " +
                              "env(safe-area-inset-bottom) env(safe-area-inset-left)";
        document.body.appendChild(probe);
    }
    var s = getComputedStyle(probe);
    var v = [ s.paddingLeft, s.paddingTop, s.paddingRight, s.paddingBottom ];
    for (var i = 0; i < 4; i++) HEAPF32[(out >> 2) + i] = parseFloat(v[i]) || 0;
});
// clang-format on

// The safe area in the canvas's pixels, bottom left origin, as the screen reports it.
void ReportSafeArea() {
    int w = 0, h = 0;
    if (emscripten_get_canvas_element_size("#canvas", &w, &h) != EMSCRIPTEN_RESULT_SUCCESS || w <= 0 ||
        h <= 0)
        return;
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    const float scale = cssW > 0 ? float(w / cssW) : 1.f;
    float in[4] = {0, 0, 0, 0};  // left, top, right, bottom
    readSafeInsets(in);
    const float left = in[0] * scale, top = in[1] * scale, right = in[2] * scale, bottom = in[3] * scale;
    Screen::ReportSafeArea({left, bottom, float(w) - left - right, float(h) - top - bottom});
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void*) {
    ReportSafeArea();
    return EM_FALSE;
}

// clang-format off
EM_JS(int, pageHasMotion, (), { return typeof DeviceMotionEvent != "undefined" ? 1 : 0; });

EM_JS(void, listenForLeaving, (), {
    if (Module.sloshLeaveListener) return;
    Module.sloshLeaveListener = function(e) {
        Module._slosh_page_hidden(e.type == "pagehide" || document.visibilityState == "hidden" ? 1 : 0);
    };
    document.addEventListener("visibilitychange", Module.sloshLeaveListener);
    window.addEventListener("pagehide", Module.sloshLeaveListener);
    window.addEventListener("pageshow", Module.sloshLeaveListener);
});
// clang-format on

}  // namespace

void WatchPageEvents(SdlInputSource* input) {
    g_input = input;
    if (input && pageHasMotion()) {
        input->AddAccelerometer(kPageMotionId);
        Sensors::ReportSupport(true, true);
        emscripten_set_devicemotion_callback(nullptr, EM_FALSE, OnMotion);
    }
    listenForLeaving();
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnResize);
    ReportSafeArea();
}

void StopWatchingPageEvents() {
    emscripten_set_devicemotion_callback(nullptr, EM_FALSE, nullptr);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    if (g_input) g_input->RemoveAccelerometer(kPageMotionId);
    g_input = nullptr;
}

}  // namespace pf

extern "C" EMSCRIPTEN_KEEPALIVE void slosh_page_hidden(int hidden) {
    if (bool(hidden) == pf::g_hidden) return;
    pf::g_hidden = hidden != 0;
    if (pf::g_hidden) {
        pf::Application::SendFocus(false);
        pf::Application::SendPause(true);
    } else {
        pf::Application::SendPause(false);
        pf::Application::SendFocus(true);
    }
}

#else

namespace pf {
void WatchPageEvents(SdlInputSource*) {
}
void StopWatchingPageEvents() {
}
}  // namespace pf

#endif
