#include "app/make_dont_destroy_mgers.h"

#include "ads/ad_m.h"
#include "core/android_backkey.h"
#include "core/setting_for_whole_game.h"
#include "core/update_m.h"
#include "platform/scene/game_object.h"

#if __has_include("data/prefs_m.h")
#include "data/prefs_m.h"
#define SLOSH_HAVE_PREFS_M 1
#endif

pf::GameObject* MakeDontDestroyMgers::OnBeforeSceneLoad() {
    pf::GameObject* go = pf::GameObject::Create(OBJECT_NAME);
    pf::GameObject::DontDestroyOnLoad(go);

    go->AddComponent<SettingForWholeGame>();
#ifdef SLOSH_HAVE_PREFS_M
    go->AddComponent<PrefsM>();  // loads the preferences and counts the launch
#endif
    // AppSettingM (remote settings) and LocalizeM (texts) join here, in that order, once they
    // exist: both read the preferences loaded just above.
    go->AddComponent<AdM>();
    go->AddComponent<AndroidBackkey>();
    go->AddComponent<UpdateM>();
    return go;
}
