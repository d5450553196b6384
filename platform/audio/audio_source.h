#pragma once
// AudioSource: a component that plays one clip through the audio engine.
//
// Settings are read when playback starts; volume, pitch and pan also reach a voice that is already
// playing. `time` is the start offset in seconds for the next Play. isPlaying is true from Play
// (or PlayDelayed, during the wait) until the voice ends, is stopped, or is dropped by the voice
// cap. Disabling the component stops it; with playOnEnable, enabling it plays the clip.
// Without an initialised AudioEngine nothing sounds and isPlaying stays false.
// Main thread only.
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_engine.h"
#include "platform/scene/component.h"

namespace pf {

class AudioSource : public Component {
public:
    ClipPtr clip;
    int priority = 128;
    float time = 0.f;
    bool ignoreListenerPause = false;
    int outputAudioMixerGroup = 0;
    float spatialBlend = 0.f;  // kept for the authored value; the mix is two-dimensional
    bool loop = false;
    bool playOnEnable = false;

    float volume() const { return _volume; }
    void SetVolume(float v);
    float pitch() const { return _pitch; }
    void SetPitch(float p);
    float panStereo() const { return _pan; }
    void SetPanStereo(float p);

    void Play() { PlayDelayed(0.f); }
    void PlayDelayed(float seconds);
    void Stop();
    bool isPlaying() const { return AudioEngine::IsActive(_voice); }
    AudioVoice voice() const { return _voice; }  // the last voice started (it may have ended)

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    AudioVoice _voice;
    float _volume = 1.f;
    float _pitch = 1.f;
    float _pan = 0.f;
};

}  // namespace pf
