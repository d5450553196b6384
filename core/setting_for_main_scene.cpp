#include "core/setting_for_main_scene.h"

#if __has_include("platform/tween/tween.h")
#include "platform/tween/tween.h"
#define SLOSH_HAVE_TWEEN 1
#endif

void SettingForMainScene::init() {
    if (_isInited) return;
    _isInited = true;
#ifdef SLOSH_HAVE_TWEEN
    pf::tw::Settings s;
    s.recycleAll = true;
    s.safeMode = false;
    s.logErrorsOnly = true;
    s.tweenCapacity = TWEEN_CAPACITY;
    s.sequenceCapacity = SEQUENCE_CAPACITY;
    s.autoPlay = true;
    s.autoKill = true;
    s.smoothDeltaTime = false;
    pf::tw::Init(s);
#endif
}

void SettingForMainScene::OnApplicationQuit() {
#ifdef SLOSH_HAVE_TWEEN
    pf::tw::KillAll();
#endif
}
