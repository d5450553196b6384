#include "app/make_dont_destroy_mgers.h"

#include "ads/ad_m.h"
#include "core/android_backkey.h"
#include "core/setting_for_whole_game.h"
#include "core/update_m.h"
#include "data/app_setting_m.h"
#include "data/localize_m.h"
#include "data/prefs_m.h"
#include "platform/scene/game_object.h"
#include "ui/dialog_m.h"

pf::GameObject* MakeDontDestroyMgers::OnBeforeSceneLoad() {
    pf::GameObject* go = pf::GameObject::Create(OBJECT_NAME);
    pf::GameObject::DontDestroyOnLoad(go);

    go->AddComponent<SettingForWholeGame>();
    go->AddComponent<PrefsM>();  // loads the preferences and counts the launch
    // Both read the preferences loaded just above: the remote settings overlay their backup and
    // start a download, the texts merge the built-in, stored and downloaded tables.
    go->AddComponent<AppSettingM>();
    go->AddComponent<LocalizeM>();
    go->AddComponent<AdM>();
    DialogM::InstallBackkeyDialog();
    go->AddComponent<AndroidBackkey>();
    go->AddComponent<UpdateM>();
    return go;
}
