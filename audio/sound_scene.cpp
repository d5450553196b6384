#include "audio/sound_scene.h"

#include "audio/haptic_m.h"
#include "audio/music_bgm.h"
#include "audio/ptcl_sound.h"
#include "audio/sound_m.h"
#include "audio/sound_vol_m.h"
#include "ui/dialog_m.h"
#include "ui/ui_button_actions.h"

namespace {

// The music sits under the fluid: the rings are the toy, the music a bed for them.
constexpr float MUSIC_VOL = 0.2f;

// The rings' staging. The fluid's sound values: calm below 0.3, a tap out of calm about 9, a slow
// drag about 2, stirring 7 to 13, the pour at launch 20 and more. Agitated fluid (a base above
// 1.5) keeps its intensity up to 11, so harder stirring rings louder and more often than gentle
// stirring, yet ordinary stirring sits 6-10 LU under a tap; a pour rings as agitated and softer.
void TuneRings(PtclSound& p) {
    p.m_Threshold = 1.5f;
    p.m_OverVal = 11.f;
    p.m_MinVol = 0.01f;
    p.m_MaxVol = 0.3f;
    p.m_OverVolCoef = 0.17f;
    p.m_MinCnt = 0.1f;
    p.m_MaxCnt = 0.8f;
    p.m_OverCntCoef = 0.3f;
    p.m_PourSec = 1.5f;
    p.m_PourVolCoef = 0.3f;
}

}  // namespace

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
    TuneRings(*s.ptclSound);
    if (config.music) {
        // Authored before it first wakes, so the first fade-in already aims at the playing volume.
        pf::GameObject* music = pf::GameObject::Create("MusicBGM", root);
        music->SetActive(false);
        s.music = music->AddComponent<MusicBGM>();
        s.music->m_AimVol = MUSIC_VOL;
        music->SetActive(true);
    }
    ButtonHaptic::s_selection = &ButtonFeedback;
    DialogM::s_notification = [](int type) {
        if (type >= 0 && type <= 2) HapticM::Notification(HapticM::NType(type));
    };
    return s;
}
