#pragma once
// SettingForWholeGame: engine settings made once per run, from the first creation or enable step
// of any copy: 60 frames per second, automatic screen rotation among all orientations, the
// low-memory handler (which unloads assets nothing uses any more).
// Lives on the persistent manager object. Main thread only.
#include "platform/scene/component.h"

class SettingForWholeGame : public pf::Component {
public:
    static constexpr int TARGET_FRAME_RATE = 60;

    static bool IsInited() { return _isInited; }
    static void ResetForTests() { _isInited = false; }

protected:
    void Awake() override { init(); }
    void OnEnable() override { init(); }

private:
    static void init();
    static void OnLowMemory();

    static inline bool _isInited = false;
};
