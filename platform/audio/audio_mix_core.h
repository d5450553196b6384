#pragma once
// AudioMixCore: the part of the mixer that runs where the samples are made (the device's callback
// thread, or the main thread for offline and silent runs).
//
// Ownership and threading
// - One producer (the main thread) hands commands over a lock-free ring (Send). One consumer (the
//   render thread) applies them at the start of each Render. Render holds no lock and allocates
//   nothing: voices, groups and scratch buffers are sized at construction.
// - Group gains are atomics written by the main thread and read once per block by Render, which
//   ramps each voice's gain over the block, so volume changes never click.
// - Voices end on the render thread; it publishes the voice's generation in doneGen(slot), which
//   is how the main thread learns that a slot is free again (a slot is busy while the generation
//   it handed out differs from the published one).
//
// - Group gains glide to a new value (a time constant of GAIN_GLIDE_SEC) instead of stepping, so
//   a parameter set at once (a menu closing, a slider) rises or falls smoothly.
//
// Units: frames at sampleRate(), stereo interleaved float output. Priorities: 0 most important,
// 256 least. The voice cap counts every playing or scheduled voice; when it is reached, a voice of
// the least important priority gives way, and of those the quietest at this moment (its volume,
// group gain and the clip's envelope where it is), so a fresh loud ring never displaces a ring
// that is still loud to make room for a faint one. A newcomer less important than all of them,
// or of equal priority but quieter than the quietest, is refused instead. Why each voice ended
// (endReason) is published with its generation.
// A share of each group (its send, 0 by default) also feeds one shared reverb (Reverb), whose
// tail joins the output before the limiter.
// Output passes a peak limiter (instant attack, slow release) whose ceiling is below 0 dBFS, so a
// pile of loud voices gets quieter instead of clipping.
#include "platform/audio/audio_clip.h"
#include "platform/audio/reverb.h"
#include "platform/audio/spsc_queue.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace pf {

struct AudioCommand {
    enum class Kind : uint8_t { Play, Stop, SetVolume, SetPitch, SetPan, SetPause };
    Kind kind = Kind::Play;
    uint16_t slot = 0;
    uint32_t gen = 0;
    const AudioClip* clip = nullptr;
    float value = 0.f;  // volume, pitch or pan for the Set kinds; pause on/off as 0/1
    float volume = 1.f, pitch = 1.f, pan = 0.f;
    int64_t startFrame = 0;   // clip frames to skip
    int64_t delayFrames = 0;  // output frames to wait before sounding
    int16_t priority = 128;
    uint8_t group = 0;
    bool ignorePause = false;
    bool loop = false;
};

// Why a voice ended. None: it has not (or the slot never played).
enum class VoiceEnd : uint8_t { None = 0, Ended, Stopped, Stolen, Refused };

struct AudioMixStats {
    int64_t framesRendered = 0;
    int voicesStarted = 0;
    int voicesDropped = 0;  // by the voice cap (either the newcomer or the one that gave way)
    int voicesStolen = 0;   // of those, the ones that gave way to a newcomer
    int peakVoices = 0;
    float peakOut = 0.f;         // largest output sample magnitude so far
    float limiterMinGain = 1.f;  // deepest limiter gain so far
};

class AudioMixCore {
public:
    static constexpr int MAX_SLOTS = 128;
    static constexpr int MAX_GROUPS = 8;
    static constexpr int BLOCK = 256;
    // -1.5 dBFS on samples leaves room for the peaks between them: the true peak stays below -1.
    static constexpr float LIMIT_CEILING = 0.841f;
    static constexpr float GAIN_GLIDE_SEC = 0.06f;

    AudioMixCore(int sampleRate, int voiceLimit, size_t commandCapacity = 2048);

    int sampleRate() const { return _rate; }
    int voiceLimit() const { return _voiceLimit; }

    // Main thread.
    bool Send(const AudioCommand& c) { return _commands.Push(c); }
    void SetGroupGain(int group, float linear);
    void SetGroupSend(int group, float linear);  // how much of the group reaches the reverb
    uint32_t doneGen(int slot) const { return _done[size_t(slot)].load(std::memory_order_acquire); }
    void MarkDone(int slot, uint32_t gen) { _done[size_t(slot)].store(gen, std::memory_order_release); }
    // Why the slot's last voice ended; read after doneGen(slot) shows its generation.
    VoiceEnd endReason(int slot) const {
        return VoiceEnd(_endReason[size_t(slot)].load(std::memory_order_acquire));
    }

    // Render thread: applies pending commands, then writes `frames` stereo frames to out.
    void Render(float* out, int frames);
    AudioMixStats stats() const;
    int activeVoices() const { return _activeCount.load(std::memory_order_relaxed); }

private:
    struct Voice {
        const AudioClip* clip = nullptr;
        double pos = 0.0;
        double step = 1.0;
        float volume = 1.f, pitch = 1.f, pan = 0.f;
        float gainL = 0.f, gainR = 0.f;  // applied at the end of the last block
        int64_t delay = 0;
        uint64_t serial = 0;
        uint32_t gen = 0;
        int16_t priority = 128;
        uint8_t group = 0;
        bool ignorePause = false;
        bool loop = false;
        bool active = false;
        bool fresh = true;       // no block rendered yet: starts at its target gain
        bool releasing = false;  // stopped or displaced: fades to silence over one block, then ends
        VoiceEnd why = VoiceEnd::Ended;
    };

    void apply(const AudioCommand& c);
    void startVoice(const AudioCommand& c);
    bool makeRoom(int16_t priority, float level);
    float levelOf(const Voice& v) const;
    void glideGains(int frames);
    // Ends a voice: at once (it has run out), or after a one-block fade (stopped, displaced), so
    // a cut never clicks. Either way it no longer counts toward the voice cap.
    void finish(Voice& v, int slot);
    void release(Voice& v, VoiceEnd why);
    void publishEnd(int slot, uint32_t gen, VoiceEnd why);
    void mixVoice(Voice& v, int slot, float* acc, float* send, int frames, const float* groupGain);
    void limit(const float* acc, float* out, int frames);

    int _rate;
    int _voiceLimit;
    SpscQueue<AudioCommand> _commands;
    std::array<Voice, MAX_SLOTS> _voices{};
    std::array<std::atomic<uint32_t>, MAX_SLOTS> _done{};
    std::array<std::atomic<float>, MAX_GROUPS> _groupGain{};
    std::array<std::atomic<uint8_t>, MAX_SLOTS> _endReason{};
    std::array<std::atomic<float>, MAX_GROUPS> _groupSend{};
    float _sendNow[MAX_GROUPS] = {};
    Reverb _reverb;
    std::vector<float> _send;         // the block's mono reverb input
    float _gainNow[MAX_GROUPS] = {};  // render thread: where each group's glide is
    bool _gainsStarted = false;       // the first block starts at the targets
    float _glideFrames = 1.f;
    std::vector<float> _acc;
    uint64_t _serial = 0;
    bool _paused = false;
    float _env = 0.f;
    float _release = 0.f;
    std::atomic<int> _activeCount{0};
    // Written by the render thread only, read by anyone as a snapshot.
    std::atomic<int64_t> _framesRendered{0};
    std::atomic<int> _started{0};
    std::atomic<int> _dropped{0};
    std::atomic<int> _stolen{0};
    std::atomic<int> _peakVoices{0};
    std::atomic<float> _peakOut{0.f};
    std::atomic<float> _minGain{1.f};
};

}  // namespace pf
