#pragma once
// FpsM: the frame-rate meter. It counts frames over half-second windows of real time and
// publishes frames per second as an integer (s_fps). After it is enabled, a screen-size change,
// a pause, a resume or a focus change it ignores the next IGNORE_FRAMES frames and reads as the
// target frame rate meanwhile, so none of those can make the quality manager step down.
// Counting allocates nothing and measures no time per frame beyond reading the clock.
// Main thread only.
#include "platform/scene/component.h"

class FpsM : public pf::Component {
public:
    static constexpr float SPAN = 0.5f;
    static constexpr int IGNORE_FRAMES = 60;
    static constexpr int TARGET_FPS = 60;

    static int FpsInt() { return s_fps; }
    void setIgnorCnt(int cnt);
    void reset();

    static inline int s_fps = TARGET_FPS;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

private:
    void onScrnSizeChanged() { setIgnorCnt(IGNORE_FRAMES); }

    int _accm = 0;
    float _nextTime = 0.f;
    int _ignoreCnt = 0;
};
