/*
 * Plays clips on pooled sources and drives the mixer parameters behind the volumes and the pause
 * fade. Enabling sets up the mixer, restores the stored volumes, listens for time scale changes
 * and fills the name dictionary; disabling undoes the last two. PlaySE marks everything but level
 * sounds to ignore the listener pause, and both pausing and ForceClear_LV rely on that mark to
 * leave interface and background sounds alone.
 */
#include "audio/sound_m.h"

#include "audio/auto_deactive_on_audio_stopped.h"
#include "audio/ring_log.h"
#include "audio/sound_tween.h"
#include "core/time_m.h"
#include "data/prefs_m.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "platform/tween/tween.h"
#include "screen/gyro_m.h"
#include "screen/sc_size_m.h"

#include <algorithm>
#include <cmath>

const PoolTemplate SoundM::s_soundPrefab("SoundObj", [](pf::GameObject* parent) {
    pf::GameObject* go = pf::GameObject::Create("SoundObj", parent);
    go->AddComponent<pf::AudioSource>();
    go->AddComponent<AutoDeactiveOnAudioStopped>();
    return go;
});

namespace {

// Null while the preferences manager or its data is absent; the volumes then live only in this
// object and the mixer.
AppData* Prefs() {
    PrefsM* p = PrefsM::ST();
    return p && p->Dat ? &*p->Dat : nullptr;
}

// Negative values become 0, while NaN and infinity become full volume, 1, so neither reaches the
// preferences or the mixer.
float Sanitize(float v) {
    return std::isfinite(v) ? std::max(0.f, v) : 1.f;
}

}  // namespace

// 0.5 gives -15 dB, 1 gives 0 and 1.5 gives +5. The two lines meet at 1, but the low end jumps:
// just above 0 is about -30 dB, while 0 itself is -80. The negated test sends NaN to -80 too.
float SoundM::VolumeCurveDb(float v) {
    if (!(v > 0.f)) return -80.f;
    if (v < 1.f) return 30.f * v - 30.f;
    return 10.f * (v - 1.f);
}

::AuCon* SoundM::AuCon(std::string_view name) {
    if (!s_auDic) return nullptr;
    auto it = s_auDic->find(name);
    return it == s_auDic->end() ? nullptr : it->second;
}

void SoundM::ensureMixer() {
    // A mixer set from outside is kept only if its level group is set as well; otherwise the whole
    // layout is replaced.
    if (m_Mixer && m_MixGrpLV >= 0) return;
    const SoundMixer layout = SoundMixer::Build();
    m_Mixer = layout.mixer;
    m_MixGrpLV = layout.grpLV;
    m_MixGrpUI = layout.grpUI;
    m_MixGrpBGM = layout.grpBGM;
}

void SoundM::SetVolSE(float v) {
    _volSE = Sanitize(v);
    if (AppData* d = Prefs()) d->VolSE = _volSE;
    ensureMixer();
    m_Mixer->SetFloat("VolSE", VolumeCurveDb(_volSE));
}

void SoundM::SetVolBG(float v) {
    _volBG = Sanitize(v);
    if (AppData* d = Prefs()) d->VolBG = _volBG;
    ensureMixer();
    m_Mixer->SetFloat("VolBGM", VolumeCurveDb(_volBG));
}

void SoundM::SetSliderVal(int32_t id, float v) {
    // Every id other than 1 is treated as the effects volume.
    if (id != 1) {
        SetVolSE(v);
        return;
    }
    SetVolBG(v);
    // Sends the stored value, after Sanitize, not the raw slider value.
    EvtMusicSlider.Invoke(_volBG);
}

void SoundM::Enabled_Ston() {
    ensureMixer();
    const AppData* d = Prefs();
    SetVolSE(d ? d->VolSE : _volSE);
    SetVolBG(d ? d->VolBG : _volBG);
    TimeM::AddEvtTimeScaleChanged(HCallback<float, float>(this, &SoundM::onTimeScaleChanged));
    if (s_auDic) return;
    if (m_SoundList.m_AuList.empty()) m_SoundList = AuConList::Load();
    s_auDic.emplace();
    // The dictionary holds pointers into m_SoundList, so the list must not be changed while the
    // dictionary stands. For a repeated name emplace keeps the first definition, though Init still
    // runs on each.
    for (::AuCon& c : m_SoundList.m_AuList) {
        s_auDic->emplace(c.name, &c);
        c.Init();
    }
}

void SoundM::Start() {
    if (TimeM::CurScale() >= 0.5f) pf::AudioEngine::SetPause(false);
    SetVolSE(_volSE);
    SetVolBG(_volBG);
}

void SoundM::OnDisable() {
    s_auDic.reset();
    TimeM::RemEvtTimeScaleChanged(HCallback<float, float>(this, &SoundM::onTimeScaleChanged));
    // The fades capture `this`, so they must not outlive the manager's active time.
    pf::tw::Kill(GetInstanceID());
}

void SoundM::onTimeScaleChanged(float pre, float cur) {
    if (cur == 0.f) Pause_LV();
    if (pre == 0.f) Resume_LV();
}

float SoundM::lvDb() const {
    float dB = 0.f;
    if (m_Mixer) m_Mixer->GetFloat("VolLV", dB);
    return dB;
}

void SoundM::setLvDb(float dB) {
    if (m_Mixer) m_Mixer->SetFloat("VolLV", dB);
}

void SoundM::Pause_LV() {
    ensureMixer();
    // Ends any fade still running, so that two never drive "VolLV" at once. The new one starts
    // from the current level, wherever the old one had got to.
    pf::tw::Kill(GetInstanceID());
    SoundFade(
        pf::tw::To([this] { return lvDb(); }, [this](float v) { setLvDb(v); }, PAUSED_LV_DB, LV_FADE_SEC),
        GetInstanceID(), GetInstanceID())
        .OnComplete([] { pf::AudioEngine::SetPause(true); });
}

void SoundM::Resume_LV() {
    ensureMixer();
    pf::tw::Kill(GetInstanceID());
    // Unpaused before the fade starts, so the level sounds are heard rising.
    pf::AudioEngine::SetPause(false);
    SoundFade(pf::tw::To([this] { return lvDb(); }, [this](float v) { setLvDb(v); }, 0.f, LV_FADE_SEC),
              GetInstanceID(), GetInstanceID());
}

void SoundM::ForceClear_LV() {
    pf::AudioEngine::SetPause(false);
    PoolM* pool = PoolM::ST();
    if (!pool) return;
    for (const pf::Handle<pf::GameObject>& h : pool->GetPooledList(m_Prefab)) {
        pf::GameObject* go = h.Get();
        pf::AudioSource* src = go ? go->GetComponent<pf::AudioSource>() : nullptr;
        // Skips interface and background sounds, which share the pool.
        if (!src || src->ignoreListenerPause) continue;
        src->Stop();
        if (go->activeSelf()) go->SetActive(false);
    }
}

float SoundM::PanOf(pf::Vec3 pos) {
    GyroM* gyro = GyroM::ST();
    const pf::Vec2 s = gyro ? gyro->ShadowDir : pf::Vec2(0.f, -1.f);
    // The shadow direction turned a quarter is the pan axis. With the default (0, -1) it is (1,
    // 0), so only x counts and positive x pans right. A non-finite result falls back to the
    // centre.
    const pf::Vec2 d(-s.y, s.x);
    const float pan = (d.x * pos.x + d.y * pos.y) * ScSizeM::ViewAreaDiagonalHalf_Inv * 0.98f;
    return std::isfinite(pan) ? std::clamp(pan, -1.f, 1.f) : 0.f;
}

void SoundM::PlaySE(PlayTyp type, const pf::ClipPtr& clip, int prio, pf::Vec3 pos, float vol, float pitch,
                    float delay) {
    if (type == PlayTyp::BG ? _volBG == 0.f : _volSE == 0.f) return;
    if (!clip) return;
    const int group = type == PlayTyp::LV ? m_MixGrpLV : type == PlayTyp::UI ? m_MixGrpUI : m_MixGrpBGM;
    // Lower pitches are made louder: pitch 1 leaves the volume as it is, while 0.6 divides it by
    // 0.72, about 1.39 times as loud.
    const float volume = vol / (pitch * 0.7f + 0.3f);
    RingLog::Ring ring;
    if (type == PlayTyp::LV) {
        const float level = volume * (m_Mixer ? m_Mixer->EffectiveGain(group) : 1.f) * clip->peak;
        ring = {pf::Time::unscaledTimeAsDouble() + std::max(delay, 0.f), clip->name, pitch, volume,
                level > 0.f ? 20.f * std::log10(level) : -200.f,         PanOf(pos)};
        // Written as a negation so that a NaN level is skipped too. It comes before the pool is
        // asked, so a faint ring takes no sound object.
        if (!(level >= SKIP_LEVEL)) {
            RingLog::Skipped(ring);
            return;
        }
    }
    PoolM* pool = PoolM::ST();
    if (!pool) return;
    pf::AudioSource* src = pool->GetPooled<pf::AudioSource>(m_Prefab, pos, pf::Quat(1.f, 0.f, 0.f, 0.f),
                                                            pf::Vec3(1.f), nullptr, false);
    if (!src) return;
    src->clip = clip;
    src->priority = prio;
    src->SetVolume(volume);
    src->SetPitch(pitch);
    src->ignoreListenerPause = type != PlayTyp::LV;
    // A group left unset is -1 and is sent to group 0.
    src->outputAudioMixerGroup = std::max(group, 0);
    src->spatialBlend = 0.f;
    src->SetPanStereo(PanOf(pos));
    // A negative delay starts at once but further into the clip: -0.2 begins 0.2 s in. A positive
    // one waits and plays from the beginning.
    src->time = delay < 0.f ? -delay : 0.f;
    src->PlayDelayed(std::max(delay, 0.f));
    if (type == PlayTyp::LV) RingLog::Started(ring, src->voice());
}
