#pragma once
// MusicBGM: the background music on its own looping source (routed to the music group), faded in
// over m_FadeInDur each time the component is enabled and out over 1 s when it is disabled, all on
// unscaled time. With the music volume at or below 0.01 nothing fades: enabling only presets the
// volume, disabling silences and stops at once. VolSliderChanged follows the music slider: the
// source stops at or below 0.01 and plays again above it; while enabled it hears the slider
// through SoundM::EvtMusicSlider.
// While the loop plays, a melody is improvised over it (MusicMelody, one phrase per chord of every
// pass, played on "BGM_Note" as background sounds that follow the music's own fades), so the music
// does not repeat the way the 64 s loop alone would.
// The clip is the resource "sounds/bgm_calm" unless m_Asc already has one. Main thread only.
#include "audio/music_melody.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"

class MusicBGM : public pf::Component {
public:
    static constexpr float VOL_EPS = 0.01f;
    static constexpr float FADE_OUT_SEC = 1.f;

    pf::Handle<pf::AudioSource> m_Asc;  // the object's own source when left empty
    float m_AimVol = 0.35f;
    float m_FadeInDur = 4.5f;
    bool m_Melody = true;

    void VolSliderChanged(float slider);

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void onMusicSlider(float v) { VolSliderChanged(v); }
    pf::AudioSource* asc() const { return m_Asc.Get(); }
    void fadeTo(float to, float dur, bool disableAtEnd);
    void playNote(const MelodyNote& n, float volume);

    MusicMelody _melody;
    std::vector<MelodyNote> _phrase;
    size_t _next = 0;
    double _clock = 0.0;  // seconds the loop has played since it (re)started
    double _chordStart = 0.0;
    int _chord = -1;
    bool _wasPlaying = false;
};
