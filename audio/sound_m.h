#pragma once
// SoundM: the main scene's sound manager. Finds sound definitions by name, plays clips on pooled,
// self-releasing sound objects through the mixer's groups, owns the two user volumes (effects and
// music, stored in the preferences) and pauses level sounds with the simulation.
//
// - Volumes: a slider value v becomes decibels by VolumeCurveDb (0 → -80, below 1 → 30v - 30,
//   from 1 → +10 per unit); setting a volume stores it in the preferences and the mixer.
// - Level sounds fade out ("VolLV" to -40 dB in 0.35 s, unscaled) and then pause when the time
//   scale reaches 0, and resume at once (fading back in) when it leaves 0.
// - The definition dictionary is class-wide: built when the manager is enabled, dropped when it is
//   disabled; AuCon(name) is nullptr in between.
// - Slider provider: id 0 the effects volume, 1 the music volume. A change of the music slider
//   (dragged or reset to its default) is announced on EvtMusicSlider, which the music follows.
// - Level sounds that would start below SKIP_LEVEL (after their volume, every mixer gain on their
//   way and the clip's peak) are skipped: nobody would hear them, and they would take voices.
//   Every level sound is reported to RingLog.
// Tweens carry the manager's instance id. Main thread only.
#include "audio/au_con.h"
#include "audio/sound_mixer.h"
#include "core/h_callback.h"
#include "core/pool_m.h"
#include "core/ston_base.h"
#include "ui/value_providers.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

enum class PlayTyp : int32_t { LV = 0, UI = 1, BG = 2 };

class SoundM : public StonBehaviour<SoundM>, public ICellSliderCtrlValue {
public:
    using PlayTyp = ::PlayTyp;
    static constexpr float PAUSED_LV_DB = -40.f;
    static constexpr float LV_FADE_SEC = 0.35f;
    static constexpr float SKIP_LEVEL = 0.001f;  // -60 dBFS

    static inline HEvent<float> EvtMusicSlider;

    // The pooled sound object: an AudioSource and an AutoDeactiveOnAudioStopped.
    static const PoolTemplate s_soundPrefab;

    const PoolTemplate* m_Prefab = &s_soundPrefab;
    pf::AudioMixer* m_Mixer = nullptr;  // set from the app's layout when left empty
    int m_MixGrpLV = -1, m_MixGrpUI = -1, m_MixGrpBGM = -1;
    AuConList m_SoundList;  // loaded from "sounds/SoundList" when enabled with an empty list

    static ::AuCon* AuCon(std::string_view name);

    void PlaySE(PlayTyp type, const pf::ClipPtr& clip, int prio, pf::Vec3 pos, float vol, float pitch,
                float delay);

    float VolSE() const { return _volSE; }
    void SetVolSE(float v);
    float VolBG() const { return _volBG; }
    void SetVolBG(float v);

    void Pause_LV();
    void Resume_LV();
    void ForceClear_LV();

    static float VolumeCurveDb(float v);
    // d · (x, y) × ViewAreaDiagonalHalf_Inv × 0.98 with d the shadow direction turned a quarter.
    static float PanOf(pf::Vec3 pos);

    float GetSliderVal(int32_t id) override { return id == 1 ? _volBG : _volSE; }
    void SetSliderVal(int32_t id, float v) override;
    bool SholdShowSlider(int32_t) override { return true; }
    float GetSliderDefault(int32_t) override { return 1.f; }

    static void ResetForTests() { s_auDic.reset(); }

protected:
    void initedSton() override {}
    void Created_Ston() override {}
    void Enabled_Ston() override;
    void Destroyed_Ston() override {}
    void Start() override;
    void OnDisable() override;

private:
    void onTimeScaleChanged(float pre, float cur);
    void ensureMixer();
    float lvDb() const;
    void setLvDb(float dB);

    float _volSE = 1.f;
    float _volBG = 1.f;
    // Looked up with a string_view as it is: the rings ask every frame, without building a string.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using AuDic = std::unordered_map<std::string, ::AuCon*, NameHash, std::equal_to<>>;
    static inline std::optional<AuDic> s_auDic;
};
