/*
 * Holds a component's playback settings and passes them to the engine voice it started last.
 * Setters store the limited value before forwarding it, so it serves both the current voice and
 * the next PlayDelayed.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

namespace pf {

void AudioSource::SetVolume(float v) {
    // Clamping alone would let NaN through; infinity becomes silence here, not 16.
    _volume = std::isfinite(v) ? std::clamp(v, 0.f, 16.f) : 0.f;
    AudioEngine::SetVolume(_voice, _volume);
}

void AudioSource::SetPitch(float p) {
    _pitch = std::isfinite(p) ? std::clamp(p, 0.01f, 8.f) : 1.f;
    AudioEngine::SetPitch(_voice, _pitch);
}

void AudioSource::SetPanStereo(float p) {
    _pan = std::isfinite(p) ? std::clamp(p, -1.f, 1.f) : 0.f;
    AudioEngine::SetPan(_voice, _pan);
}

void AudioSource::PlayDelayed(float seconds) {
    // Stopped first, because overwriting _voice below loses this source's handle to the old voice.
    AudioEngine::Stop(_voice);
    PlayParams p;
    p.clip = clip;
    p.volume = _volume;
    p.pitch = _pitch;
    p.pan = _pan;
    p.startOffset = time;
    p.delay = seconds;
    p.priority = priority;
    p.group = outputAudioMixerGroup;
    p.ignorePause = ignoreListenerPause;
    p.loop = loop;
    _voice = AudioEngine::Play(p);
}

void AudioSource::Stop() {
    AudioEngine::Stop(_voice);
    _voice = {};
}

void AudioSource::OnEnable() {
    if (playOnEnable && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

}  // namespace pf
