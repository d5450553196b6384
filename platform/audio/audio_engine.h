#pragma once
// AudioEngine: the one audio output of the process. Front end of the mix core and its devices.
//
// Devices
//   Sdl      an SDL2 audio device; the mix runs in its callback thread. If it cannot open, Init
//            falls back to Null and says why through `error`. While the app is paused (in the
//            background) Pump holds the device, and lets it go on when the app returns.
//   Offline  the mix runs on the main thread in Pump(), exactly as many frames as the engine's
//            clock has advanced since Init (a virtual clock gives the same samples every run).
//   Null     like Offline, but nothing is heard; voices still play out and end on time.
// Recording (StartRecording) writes what was mixed to a WAV file: offline it is written as it is
// rendered; with SDL the callback copies its output into a lock-free ring that Pump drains.
// Metering (StartMetering) measures the same samples.
//
// Voices: Play returns an AudioVoice (slot + generation) that stays valid to ask about after the
// voice ends: IsActive is then false, and commands for it do nothing. The front end validates every
// value; the core trusts what it gets.
// Threading: every function here is for the main thread. Pump belongs at the end of each frame.
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mix_core.h"
#include "platform/audio/audio_mixer.h"

#include <cstdint>
#include <functional>
#include <string>

namespace pf {

enum class AudioDeviceKind { Sdl, Offline, Null };

struct AudioConfig {
    AudioDeviceKind device = AudioDeviceKind::Offline;
    int sampleRate = 48000;
    int voiceLimit = 32;
    int bufferFrames = 512;  // SDL only: frames per callback
};

struct AudioVoice {
    int slot = -1;
    uint32_t gen = 0;
    explicit operator bool() const { return slot >= 0; }
};

struct PlayParams {
    ClipPtr clip;
    float volume = 1.f;
    float pitch = 1.f;         // playback rate factor (resampling)
    float pan = 0.f;           // -1 left … 1 right
    double startOffset = 0.0;  // seconds into the clip
    double delay = 0.0;        // seconds before it sounds
    int priority = 128;        // 0 most important … 256
    int group = 0;             // mixer group index
    bool ignorePause = false;  // keeps playing through the global pause
    bool loop = false;
};

struct AudioStats {
    AudioDeviceKind device = AudioDeviceKind::Null;
    int64_t framesRendered = 0;
    int underruns = 0;  // SDL: callbacks that came late enough for the device to starve
    int voicesStarted = 0;
    int voicesDropped = 0;    // by the voice cap
    int voicesStolen = 0;     // of those, voices that gave way to a newcomer
    int commandsDropped = 0;  // the command ring was full
    int captureDropped = 0;   // recorded frames lost because the main thread fell behind
    int peakVoices = 0;
    float peakOut = 0.f;
    float limiterMinGain = 1.f;
    bool metered = false;       // StartMetering was called: the two figures below mean something
    double loudnessLufs = 0.0;  // integrated, gated (-inf for silence)
    double truePeakDb = 0.0;
};

class AudioEngine {
public:
    static bool Init(const AudioConfig& config, std::string* error = nullptr);
    static void Shutdown();
    static bool IsInitialized();
    static AudioDeviceKind device();
    static int sampleRate();

    // The mixer's groups and parameters survive Shutdown (they are the app's layout); the gains
    // reach whichever core is running.
    static AudioMixer& Mixer();

    static AudioVoice Play(const PlayParams& p);
    static void Stop(AudioVoice v);
    static void SetVolume(AudioVoice v, float volume);
    static void SetPitch(AudioVoice v, float pitch);
    static void SetPan(AudioVoice v, float pan);
    static bool IsActive(AudioVoice v);  // playing or waiting for its delay
    // Why a voice ended: None while it plays (or when the slot has been handed to another voice
    // since, which takes a full round of the slots).
    static VoiceEnd EndOf(AudioVoice v);

    // The global pause: voices that do not ignore it hold where they are until it is lifted.
    static void SetPause(bool paused);
    static bool IsPaused();

    static void Pump();

    static bool StartRecording(const std::string& path);
    static void StopRecording();
    // Measures the loudness and true peak of everything mixed from now on (libebur128), for
    // Stats. With SDL it reads the same copy of the output as the recording.
    static bool StartMetering();
    // Hands what is mixed from now on (interleaved stereo, the WAV recording's samples) to `tap`
    // on the main thread, in Pump; an empty tap stops it after the last mixed samples.
    using MixTap = std::function<void(const float* interleaved, int frames)>;
    static void SetMixTap(MixTap tap);

    static AudioStats Stats();
    static AudioMixCore* Core();  // for tests and benchmarks; nullptr before Init
};

}  // namespace pf
