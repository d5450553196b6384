/*
 * Keeps the registry that maps each manager's concrete type to its instance, and runs the one-time
 * setup of an instance. Lookups fill it through makeStonDic, and destroyed singletons leave it
 * through deleteFromStonDic.
 */
#include "core/ston_base.h"

#include "core/android_backkey.h"
#include "core/pause_m.h"
#include "core/setting_for_main_scene.h"
#include "core/setting_for_whole_game.h"
#include "core/time_m.h"
#include "core/update_m.h"

#include <vector>

std::unordered_map<std::type_index, pf::Handle<StonBase>> StonBase::s_stonsDic;
bool StonBase::s_makedDic = false;

void StonBase::makeStonDic() {
    pf::GameObject* root = pf::GameObject::FindWithTag(ROOT_TAG);
    if (!root) return;
    std::vector<StonBase*> all;
    root->GetComponentsInChildren<StonBase>(all, true);
    for (StonBase* s : all) s_stonsDic[std::type_index(typeid(*s))] = s;
    s_makedDic = true;
}

void StonBase::deleteFromStonDic(const StonBase* s) {
    if (!s) return;
    auto it = s_stonsDic.find(std::type_index(typeid(*s)));
    // The id check keeps a duplicate from removing the entry of another instance of its type.
    if (it != s_stonsDic.end() && it->second.id() == s->GetInstanceID()) s_stonsDic.erase(it);
}

void StonBase::initST() {
    if (_inited) return;
    // Set before the call, so an initedSton that reaches ST() again does not run twice.
    _inited = true;
    initedSton();
}

void StonBase::ResetForTests() {
    s_stonsDic.clear();
    s_makedDic = false;
    UpdateM::ResetEvents();
    TimeM::ResetForTests();
    PauseM::ResetForTests();
    SettingForWholeGame::ResetForTests();
    SettingForMainScene::ResetForTests();
    AndroidBackkey::ResetForTests();
}
