/*
 * Fades the looping music source in and out as the component is enabled and disabled, and plays
 * improvised notes over it. The source starts silent and disabled in Awake; fades run under the
 * component's instance id, so each enable or disable first kills the previous one. Update keeps
 * its own clock of the loop, derives the current chord from it and asks MusicMelody for a phrase
 * at each chord change.
 */
#include "audio/music_bgm.h"

#include "audio/music_score.h"
#include "audio/sound_m.h"
#include "audio/sound_tween.h"
#include "platform/audio/audio_clip.h"
#include "platform/scene/game_object.h"
#include "platform/scene/random.h"
#include "platform/scene/time.h"
#include "platform/storage/resources.h"
#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>

namespace {

// Without a SoundM the volume counts as full, so the fades still run.
float VolBG() {
    SoundM* sm = SoundM::ST();
    return sm ? sm->VolBG() : 1.f;
}

}  // namespace

void MusicBGM::Awake() {
    if (!m_Asc) m_Asc = gameObject()->GetComponent<pf::AudioSource>();
    if (!m_Asc) m_Asc = gameObject()->AddComponent<pf::AudioSource>();
    pf::AudioSource* a = asc();
    if (!a->clip)
        if (auto path = pf::Resources::Find("sounds/bgm_calm")) a->clip = pf::AudioClips::Load(*path);
    a->ignoreListenerPause = true;
    a->loop = true;
    a->playOnEnable = true;
    a->priority = 0;  // the voice cap never takes the music
    a->outputAudioMixerGroup = SoundMixer::Build().grpBGM;
    a->SetVolume(0.f);
    a->SetEnabled(false);
}

// The callbacks hold a handle instead of a pointer, so they do nothing once the source is gone.
// With disableAtEnd the source is switched off only after the fade has reached its end.
void MusicBGM::fadeTo(float to, float dur, bool disableAtEnd) {
    pf::AudioSource* a = asc();
    pf::Handle<pf::AudioSource> h = m_Asc;
    const auto get = [h] { return h ? h->volume() : 0.f; };
    const auto set = [h](float v) {
        if (h) h->SetVolume(v);
    };
    SoundFade(pf::tw::To(get, set, to, dur), GetInstanceID(), a->GetInstanceID())
        .OnComplete([h, to, disableAtEnd] {
            if (!h) return;
            h->SetVolume(to);
            if (disableAtEnd) h->SetEnabled(false);
        });
}

void MusicBGM::OnEnable() {
    SoundM::EvtMusicSlider.Add(HCallback<float>(this, &MusicBGM::onMusicSlider));
    // A fade-out still running would disable the source at its end, in the middle of the new
    // fade-in.
    pf::tw::Kill(GetInstanceID());
    pf::AudioSource* a = asc();
    if (!a) return;
    if (VolBG() <= VOL_EPS) {
        // The source stays disabled here; when the slider rises, VolSliderChanged only enables it,
        // so its volume must already be right.
        a->SetVolume(m_AimVol);
        return;
    }
    a->SetEnabled(true);
    fadeTo(m_AimVol, m_FadeInDur, false);
}

void MusicBGM::OnDisable() {
    SoundM::EvtMusicSlider.Rem(HCallback<float>(this, &MusicBGM::onMusicSlider));
    pf::tw::Kill(GetInstanceID());
    pf::AudioSource* a = asc();
    if (!a) return;
    if (VolBG() <= VOL_EPS) {
        a->SetVolume(0.f);
        a->SetEnabled(false);
        return;
    }
    fadeTo(0.f, FADE_OUT_SEC, true);
}

void MusicBGM::VolSliderChanged(float slider) {
    if (pf::AudioSource* a = asc()) a->SetEnabled(slider > VOL_EPS);
}

void MusicBGM::Update() {
    pf::AudioSource* a = asc();
    if (!m_Melody || !a || !a->isPlaying()) {
        _wasPlaying = false;
        return;
    }
    if (!_wasPlaying) {
        _clock = 0.0;
        _chord = -1;
        _wasPlaying = true;
    } else {
        _clock += pf::Time::unscaledDeltaTime();
    }
    const double len = a->clip ? a->clip->length() : double(music::CHORD_SEC * music::CHORD_COUNT);
    const double pos = std::fmod(_clock, len);
    // With a 64 s loop and _clock at 84, pos is 20 and the chord is 2, four seconds in, so
    // _chordStart becomes 80.
    const int chord = int(pos / music::CHORD_SEC) % music::CHORD_COUNT;
    if (chord != _chord) {
        _chord = chord;
        _chordStart = _clock - (pos - chord * double(music::CHORD_SEC));
        _melody.Phrase(chord, _phrase);
        _next = 0;
    }
    // The notes sit in the music at the music's own volume, through its fades.
    for (; _next < _phrase.size() && _chordStart + _phrase[_next].at <= _clock; ++_next)
        playNote(_phrase[_next], a->volume());
}

void MusicBGM::playNote(const MelodyNote& n, float volume) {
    ::AuCon* note = SoundM::AuCon("BGM_Note");
    if (!note || volume <= 0.f) return;
    // A little to one side or the other, as a player would sit.
    const pf::Vec3 where(pf::Random::Range(-8.f, 8.f), 0.f, 0.f);
    // A note at LOW plays at pitch 1; MIDI 72, an octave higher, plays at 2.
    note->PlaySE_BG(where, n.vel * volume, std::exp2(float(n.midi - MusicMelody::LOW) / 12.f), 0.f);
}

void MusicBGM::OnDestroy() {
    pf::tw::Kill(GetInstanceID());
}
