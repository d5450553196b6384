#include "platform/input/page_events.h"

#ifdef __EMSCRIPTEN__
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
    if (!g_input ||
        !(e->supportedFields & EMSCRIPTEN_DEVICE_MOTION_EVENT_SUPPORTS_ACCELERATION_INCLUDING_GRAVITY))
        return EM_FALSE;
    // The page reports the reaction to gravity in the screen's frame, in m/s², as SDL's sensors do.
    const float ms2[3] = {float(e->accelerationIncludingGravityX), float(e->accelerationIncludingGravityY),
                          float(e->accelerationIncludingGravityZ)};
    g_input->ReportAcceleration(ms2);
    return EM_FALSE;
}

EM_JS(int, pageHasMotion, (), { return typeof DeviceMotionEvent != = "undefined" ? 1 : 0; });

EM_JS(void, listenForLeaving, (), {
    if (Module.sloshLeaveListener) return;
    Module.sloshLeaveListener = function(e) {
        Module._slosh_page_hidden(e.type == = "pagehide" || document.visibilityState == = "hidden" ? 1 : 0);
    };
    document.addEventListener("visibilitychange", Module.sloshLeaveListener);
    window.addEventListener("pagehide", Module.sloshLeaveListener);
    window.addEventListener("pageshow", Module.sloshLeaveListener);
});

}  // namespace

void WatchPageEvents(SdlInputSource* input) {
    g_input = input;
    if (input && pageHasMotion()) {
        input->AddAccelerometer(kPageMotionId);
        Sensors::ReportSupport(true, true);
        emscripten_set_devicemotion_callback(nullptr, EM_FALSE, OnMotion);
    }
    listenForLeaving();
}

void StopWatchingPageEvents() {
    emscripten_set_devicemotion_callback(nullptr, EM_FALSE, nullptr);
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
