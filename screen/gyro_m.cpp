/*
 * Turns accelerometer and gyro gravity readings into a frame-to-frame acceleration difference and
 * a smoothed shadow offset and direction. Support flags are set in initedSton and read when
 * enabling and on each Tick. Tick first decides whether the difference must be suppressed, then
 * samples acceleration, then gravity, which the shadow step uses. A screen size change opens a
 * suppression window that Tick counts down in unscaled seconds.
 */
#include "screen/gyro_m.h"

#include "platform/input/input.h"
#include "platform/scene/time.h"
#include "screen/sc_size_m.h"

#include <algorithm>
#include <cmath>

namespace {

pf::Vec2 lerpClamped(pf::Vec2 a, pf::Vec2 b, float t) {
    return a + (b - a) * std::clamp(t, 0.f, 1.f);
}

pf::Vec2 normalizedOrZero(pf::Vec2 v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y);
    return l > 1e-12f ? v / l : pf::Vec2(0.f);
}

}  // namespace

void GyroM::initedSton() {
    SupprtAccel = pf::Input::accelerometerSupported();
    SuportGyroAndAccel = pf::Input::gyroSupported() && SupprtAccel;
}

void GyroM::Enabled_Ston() {
    _curRawAcc = pf::Vec3(0.f);
    // Without a gyro Tick never moves the shadow, so it is placed once here: 200 * 0.005 = 1, the
    // full blend, which lands it on its target in one call.
    if (SuportGyroAndAccel)
        pf::Input::SetGyroEnabled(true);
    else
        calcShadowPosAndLightRay(200.f);
    ScSizeM::AddEventSizeChanged1(HCallback<>(this, &GyroM::OnScrnSizeChanged));
}

void GyroM::OnDisable() {
    ScSizeM::RemEventSizeChanged1(HCallback<>(this, &GyroM::OnScrnSizeChanged));
}

void GyroM::OnScrnSizeChanged() {
    StopWhile(60);
}

void GyroM::StopWhile(int frame) {
    // The longer window wins, so a short request cannot cut a running one.
    _avoidTime = std::max(_avoidTime, double(frame) * double(AVOID_FRAME_TIME));
}

int GyroM::avoidCnt() const {
    return int(std::ceil(_avoidTime / double(AVOID_FRAME_TIME) - 1e-3));
}

void GyroM::Update() {
    Tick(pf::Time::unscaledDeltaTime());
}

void GyroM::Tick(float unscaledDeltaTime) {
    if (_avoidTime > 0.0) {
        _isLaunch = true;
        // A frame of unknown length counts as a 60th; what is left of a whole frame's rounding is
        // no window.
        const double dt = unscaledDeltaTime > 0.f && std::isfinite(unscaledDeltaTime) ? unscaledDeltaTime
                                                                                      : AVOID_FRAME_TIME;
        _avoidTime -= dt;
        if (_avoidTime < 1e-6) _avoidTime = 0.0;
    } else {
        const float l2 =
            _curRawAcc.x * _curRawAcc.x + _curRawAcc.y * _curRawAcc.y + _curRawAcc.z * _curRawAcc.z;
        // Tests the previous sample, before it is replaced: after a reset it is zero, and the
        // first reading would otherwise count as a jump.
        _isLaunch = l2 < 1e-10f || unscaledDeltaTime > 0.5f;
    }
    if (SupprtAccel) calcAccelerationDiff();
    if (SuportGyroAndAccel) {
        calcGravityAndRotRate();
        calcShadowPosAndLightRay(unscaledDeltaTime * 60.f);
    }
}

void GyroM::calcAccelerationDiff() {
    const pf::Vec3 prev = _curRawAcc;
    _curRawAcc = pf::Input::acceleration();
    AccelDiff = _isLaunch ? pf::Vec3(0.f) : _curRawAcc - prev;
}

void GyroM::calcGravityAndRotRate() {
    const pf::Vec3 g = pf::Input::gyroGravity();
    Gravity2D = {g.x, g.y};
}

void GyroM::calcShadowPosAndLightRay(float timeRate) {
    // 0.16 is 0.4 squared: when the device lies nearly flat, the tilt direction is unreliable and
    // the last aim stays.
    if (Gravity2D.x * Gravity2D.x + Gravity2D.y * Gravity2D.y >= 0.16f)
        _aimShadowCenter = normalizedOrZero(Gravity2D) * SHADOW_CENTOR_DIST;
    _shadowCenter = lerpClamped(_shadowCenter, _aimShadowCenter, timeRate * 0.005f);
    ShadowPos = lerpClamped(ShadowPos, Gravity2D * 0.2f + _shadowCenter, timeRate * 0.3f);
    if (ShadowPos.x != 0.f || ShadowPos.y != 0.f) {
        const pf::Vec2 d =
            normalizedOrZero(lerpClamped(ShadowDir, normalizedOrZero(ShadowPos), timeRate * 0.02f));
        // Opposite directions can cancel to zero; keep the last direction then.
        if (d.x != 0.f || d.y != 0.f) ShadowDir = d;
    }
}
