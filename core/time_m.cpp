/*
 * Multiplies the menu and pause factors into the engine's time scale; both setters end in
 * setScale, which writes and announces nothing when the engine already holds the product.
 */
#include "core/time_m.h"

#include "platform/scene/time.h"

void TimeM::SetScaleMenu(float v) {
    _scaleMenu = v;
    setScale();
}

void TimeM::SetScalePause(float v) {
    _scalePause = v;
    setScale();
}

void TimeM::setScale() {
    const float pre = pf::Time::timeScale();
    _cur = _scaleMenu * _scalePause;
    if (pre == _cur) return;
    pf::Time::SetTimeScale(_cur);
    s_evtTimeScaleChanged.Invoke(pre, _cur);
}

void TimeM::ResetForTests() {
    _scaleMenu = 1.f;
    _scalePause = 1.f;
    _cur = 1.f;
    s_evtTimeScaleChanged.Reset();
}
