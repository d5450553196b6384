/*
 * Creates the sound objects under the scene's root and installs the feedback callbacks for buttons
 * and dialogs. The callbacks are static and hold no pointer to the scene: ButtonFeedback looks its
 * sound up by name on every call and skips the click when there is none.
 */
#include "audio/sound_scene.h"

#include "audio/haptic_m.h"
#include "audio/music_bgm.h"
#include "audio/ptcl_sound.h"
#include "audio/sound_m.h"
#include "audio/sound_vol_m.h"
#include "ui/dialog_m.h"
#include "ui/ui_button_actions.h"

void ButtonFeedback() {
    HapticM::Selection();
    if (AuCon* tick = SoundM::AuCon("SE_Tick")) tick->PlaySE_UI();
}

SoundScene BuildSoundScene(pf::GameObject* root, const SoundSceneConfig& config) {
    SoundScene s;
    pf::GameObject* go = pf::GameObject::Create("SoundM", root);
    s.volume = go->AddComponent<SoundVolM>();
    s.sound = go->AddComponent<SoundM>();
    s.ptclSound = pf::GameObject::Create("PtclSound", root)->AddComponent<PtclSound>();
    if (config.music) s.music = pf::GameObject::Create("MusicBGM", root)->AddComponent<MusicBGM>();
    ButtonHaptic::s_selection = &ButtonFeedback;
    DialogM::s_notification = [](int type) {
        // Checked before the cast; other numbers give no tap.
        if (type >= 0 && type <= 2) HapticM::Notification(HapticM::NType(type));
    };
    return s;
}
