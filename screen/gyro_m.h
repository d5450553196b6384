#pragma once
// GyroM: reads the accelerometer every frame and keeps the change of the reading since the previous
// frame (AccelDiff, in g), which pushes the fluid; and follows the gyroscope's gravity vector with a
// slow "down" direction on the screen (ShadowDir) for stereo panning.
//
// Changes are ignored while the ignore window runs (StopWhile, raised by screen changes,
// generation and rotation; it only ever grows), in the first frame after enabling, and in frames
// longer than 0.5 s of unscaled time (a resume or a stall), so that those jumps push nothing.
// The window is kept in real seconds: StopWhile's count is in 60ths of a second, so a jump is
// ignored for as long at 30 frames a second as at 240.
// Main thread only; the solver reads AccelDiff (through PtclFlowVal) in the same frame's late update.
#include "core/ston_base.h"
#include "platform/base/types.h"

class GyroM : public StonBehaviour<GyroM> {
public:
    static constexpr float DEFAULT_GRAVITY_Y = -0.69367176f;
    static constexpr float DEFAULT_GRAVITY_Z = -0.69367176f;
    static constexpr float SHADOW_CENTOR_DIST = 0.8f;

    bool SupprtAccel = false;
    bool SuportGyroAndAccel = false;
    pf::Vec2 Gravity2D{0.f, DEFAULT_GRAVITY_Y};
    pf::Vec3 AccelDiff{0.f};
    pf::Vec2 ShadowPos{0.f, -1.6324062f};
    pf::Vec2 ShadowDir{0.f, -1.f};

    void StopWhile(int frame);  // in 60ths of a second
    static constexpr float AVOID_FRAME_TIME = 1.f / 60.f;
    void OnScrnSizeChanged();

    int avoidCnt() const;  // what is left of the window, in 60ths of a second (rounded up)
    bool isLaunch() const { return _isLaunch; }
    pf::Vec2 shadowCenter() const { return _shadowCenter; }

    // The frame's work, also callable from tests with an explicit unscaled frame time.
    void Tick(float unscaledDeltaTime);
    void calcShadowPosAndLightRay(float timeRate);

protected:
    void initedSton() override;
    void Created_Ston() override {}
    void Enabled_Ston() override;
    void Destroyed_Ston() override {}
    void OnDisable() override;
    void Update() override;

private:
    void calcAccelerationDiff();
    void calcGravityAndRotRate();

    pf::Vec3 _curRawAcc{0.f};
    double _avoidTime = 0.0;  // seconds of the ignore window left
    bool _isLaunch = false;
    pf::Vec2 _shadowCenter{0.f, -SHADOW_CENTOR_DIST};
    pf::Vec2 _aimShadowCenter{0.f, -SHADOW_CENTOR_DIST};
};
