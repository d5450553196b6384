/*
 * Counts updates over half-second windows and publishes the rate in s_fps; while an ignore
 * countdown runs, each update restarts the window instead.
 */
#include "render/fps_m.h"

#include "core/h_callback.h"
#include "platform/scene/application.h"
#include "platform/scene/time.h"
#include "screen/sc_size_m.h"

void FpsM::setIgnorCnt(int cnt) {
    // The longer countdown wins, so a short request cannot cut a running one.
    _ignoreCnt = std::max(_ignoreCnt, cnt);
    const int target = pf::Application::targetFrameRate();
    s_fps = target > 0 ? target : TARGET_FPS;
}

void FpsM::reset() {
    _nextTime = pf::Time::realtimeSinceStartup() + SPAN;
    _accm = 0;
}

void FpsM::OnEnable() {
    ScSizeM::AddEventSizeChanged1(HCallback<>(this, &FpsM::onScrnSizeChanged));
    setIgnorCnt(IGNORE_FRAMES);
}

void FpsM::OnDisable() {
    ScSizeM::RemEventSizeChanged1(HCallback<>(this, &FpsM::onScrnSizeChanged));
}

void FpsM::OnApplicationPause(bool) {
    setIgnorCnt(IGNORE_FRAMES);
}
void FpsM::OnApplicationFocus(bool) {
    setIgnorCnt(IGNORE_FRAMES);
}

void FpsM::Update() {
    if (_ignoreCnt > 0) {
        --_ignoreCnt;
        reset();
        return;
    }
    ++_accm;
    if (pf::Time::realtimeSinceStartup() > _nextTime) {
        // 31 frames in a window read as 62.
        s_fps = int(float(_accm) / SPAN);
        _accm = 0;
        // Stepping from the old deadline keeps a late frame from shifting later windows.
        _nextTime += SPAN;
    }
}
