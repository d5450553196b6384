#pragma once
// SettingForMainScene: configures the tweening library once per run, from the first creation or
// enable step of any copy (tween records recycled, no safe mode, errors only, room for 150 tweens
// and 100 sequences; new tweens play at once, are killed when complete and use the plain frame
// time). When the app quits, every tween is killed; the library stays in place.
// Main thread only.
#include "platform/scene/component.h"

class SettingForMainScene : public pf::Component {
public:
    static constexpr int TWEEN_CAPACITY = 150;
    static constexpr int SEQUENCE_CAPACITY = 100;

    static bool IsInited() { return _isInited; }
    static void ResetForTests() { _isInited = false; }

protected:
    void Awake() override { init(); }
    void OnEnable() override { init(); }
    void OnApplicationQuit() override;

private:
    static void init();

    static inline bool _isInited = false;
};
