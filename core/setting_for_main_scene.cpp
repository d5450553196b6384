/*
 * Fills one settings record and hands it to the tweening library once, guarded by a static flag
 * that all copies share and that quitting leaves set.
 */
#include "core/setting_for_main_scene.h"

#include "platform/tween/tween.h"

void SettingForMainScene::init() {
    if (_isInited) return;
    _isInited = true;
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
}

void SettingForMainScene::OnApplicationQuit() {
    pf::tw::KillAll();
}
