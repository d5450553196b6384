/*
 * Polls the AudioSource on its own object each frame and deactivates that object when the sound
 * has ended.
 */
#include "audio/auto_deactive_on_audio_stopped.h"

#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/game_object.h"

void AutoDeactiveOnAudioStopped::Awake() {
    _asc = gameObject()->GetComponent<pf::AudioSource>();
}

void AutoDeactiveOnAudioStopped::Update() {
    pf::AudioSource* a = _asc.Get();
    if (!a) return;
    // A source that ignores the listener pause is not held by it, so its silence means finished.
    if (a->isPlaying() || (!a->ignoreListenerPause && pf::AudioEngine::IsPaused())) return;
    gameObject()->SetActive(false);
}

void AutoDeactiveOnAudioStopped::OnDisable() {
    if (pf::AudioSource* a = _asc.Get(); a && a->isPlaying()) a->Stop();
}
