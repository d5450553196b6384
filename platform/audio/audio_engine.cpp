/*
 * Drives the mix core from the main side: Play and the voice setters become AudioCommands, and
 * Pump brings the mixed sound back to the recorder, the meter and the tap. With an SDL device the
 * sound arrives through the capture queue; without one, Pump renders it here, paced by the engine
 * clock. All of it shares one static State, which Init fills and Shutdown empties. Voices are
 * named by slot and generation, so a handle kept too long stops matching once its slot is reused.
 */
#include "platform/audio/audio_engine.h"

#include "platform/audio/loudness_meter.h"
#include "platform/audio/sdl_audio_out.h"
#include "platform/audio/wav_writer.h"
#include "platform/scene/application.h"
#include "platform/scene/engine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <unordered_set>
#include <vector>

namespace pf {

namespace {

// Most frames rendered in one offline step; the scratch buffer holds twice as many floats, for two
// channels.
constexpr int OFFLINE_CHUNK = 4096;
constexpr size_t CAPTURE_FLOATS = size_t(1) << 18;  // ~2.7 s of stereo at 48 kHz

struct State {
    AudioConfig config;
    AudioDeviceKind device = AudioDeviceKind::Null;
    std::unique_ptr<AudioMixCore> core;
    std::unique_ptr<SdlAudioOut> sdl;
    std::unique_ptr<SpscQueue<float>> capture;
    WavWriter recorder;
    LoudnessMeter meter;
    AudioEngine::MixTap tap;
    std::vector<float> scratch;
    // A slot is free while this equals the core's doneGen for it and busy while the two differ.
    std::array<uint32_t, AudioMixCore::MAX_SLOTS> owner{};  // generation handed out per slot
    uint32_t nextGen = 0;
    int nextSlot = 0;
    bool paused = false;
    double origin = 0.0;
    int64_t rendered = 0;
    int commandsDropped = 0;
    // Clips a voice may still read; kept until shutdown so the render thread never sees one freed.
    std::unordered_set<ClipPtr> retained;
};

State& S() {
    static State s_state;
    return s_state;
}

AudioMixer& MixerInstance() {
    static AudioMixer s_mixer;
    return s_mixer;
}

double ClockNow() {
    Clock* c = Engine::IsInitialized() ? Engine::clock() : nullptr;
    return c ? c->Now() : 0.0;
}

// Only a command the core refuses counts as dropped; without a core the call just returns false.
bool Send(const AudioCommand& c) {
    State& s = S();
    if (!s.core) return false;
    if (s.core->Send(c)) return true;
    ++s.commandsDropped;
    return false;
}

// Needed ahead of the clamps, since std::clamp passes a NaN straight through.
float Finite(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

}  // namespace

// False means the requested device did not open, not that the engine is unusable: the core is
// still bound and the device falls back to Null, so Pump renders by the clock instead. Calling it
// again shuts the running engine down first.
bool AudioEngine::Init(const AudioConfig& config, std::string* error) {
    Shutdown();
    State& s = S();
    s.config = config;
    s.config.sampleRate = std::clamp(config.sampleRate, 8000, 192000);
    s.config.bufferFrames = std::clamp(config.bufferFrames, 64, 8192);
    s.core = std::make_unique<AudioMixCore>(s.config.sampleRate, config.voiceLimit);
    s.scratch.assign(size_t(OFFLINE_CHUNK) * 2, 0.f);
    s.device = config.device;
    // Origin and frame count start together, so the first offline Pump renders only the time since
    // Init and not the clock's whole past.
    s.origin = ClockNow();
    s.rendered = 0;
    bool ok = true;
    if (config.device == AudioDeviceKind::Sdl) {
        s.capture = std::make_unique<SpscQueue<float>>(CAPTURE_FLOATS);
        s.sdl = std::make_unique<SdlAudioOut>();
        std::string why;
        if (!s.sdl->Open(s.core.get(), s.config.sampleRate, s.config.bufferFrames, why)) {
            s.sdl.reset();
            s.device = AudioDeviceKind::Null;
            if (error) *error = why.empty() ? "no audio device" : why;
            ok = false;
        }
    }
    MixerInstance().Bind(s.core.get());
    return ok;
}

// The order matters. The device closes first because it was opened on the raw core pointer and may
// be filling the capture queue. The mixer is unbound before the core goes, and the retained clips
// are released last because play commands carry raw clip pointers.
void AudioEngine::Shutdown() {
    State& s = S();
    if (s.sdl) s.sdl->Close();
    s.sdl.reset();
    s.recorder.Close();
    s.meter.Close();
    s.tap = nullptr;
    MixerInstance().Bind(nullptr);
    s.core.reset();
    s.capture.reset();
    s.owner.fill(0);
    s.nextGen = 0;
    s.paused = false;
    s.commandsDropped = 0;
    s.retained.clear();
    s.device = AudioDeviceKind::Null;
}

bool AudioEngine::IsInitialized() {
    return S().core != nullptr;
}

AudioDeviceKind AudioEngine::device() {
    return S().device;
}

int AudioEngine::sampleRate() {
    return S().config.sampleRate;
}

AudioMixer& AudioEngine::Mixer() {
    return MixerInstance();
}

AudioMixCore* AudioEngine::Core() {
    return S().core.get();
}

AudioVoice AudioEngine::Play(const PlayParams& p) {
    State& s = S();
    if (!s.core || !p.clip || p.clip->frames() == 0) return {};
    // A free slot: one whose last handed-out generation the render side has reported finished.
    int slot = -1;
    // The search starts after the slot used last and wraps around, so a slot just finished is
    // reused late and its handle can still be asked for EndOf. With every slot busy the result is
    // an empty voice.
    for (int k = 0; k < AudioMixCore::MAX_SLOTS; ++k) {
        const int i = (s.nextSlot + k) % AudioMixCore::MAX_SLOTS;
        if (s.owner[size_t(i)] == s.core->doneGen(i)) {
            slot = i;
            break;
        }
    }
    if (slot < 0) return {};
    s.nextSlot = (slot + 1) % AudioMixCore::MAX_SLOTS;
    if (++s.nextGen == 0) ++s.nextGen;  // 0 is the "never used" generation
    const uint32_t gen = s.nextGen;

    AudioCommand c;
    c.kind = AudioCommand::Kind::Play;
    c.slot = uint16_t(slot);
    c.gen = gen;
    c.clip = p.clip.get();
    c.volume = std::max(0.f, Finite(p.volume, 0.f));
    c.pitch = std::clamp(Finite(p.pitch, 1.f), 0.01f, 8.f);
    c.pan = std::clamp(Finite(p.pan, 0.f), -1.f, 1.f);
    const double offset = std::isfinite(p.startOffset) ? std::max(0.0, p.startOffset) : 0.0;
    const double delay = std::isfinite(p.delay) ? std::clamp(p.delay, 0.0, 3600.0) : 0.0;
    // The offset counts in the clip's own rate, the delay in the output rate: half a second is
    // 22050 frames into a 44100 Hz clip, but a wait of 24000 frames at 48000 Hz. An offset past
    // the end stops at the frame count.
    c.startFrame = std::min<int64_t>(int64_t(offset * p.clip->sampleRate), p.clip->frames());
    c.delayFrames = int64_t(std::llround(delay * s.config.sampleRate));
    c.priority = int16_t(std::clamp(p.priority, 0, 256));
    c.group = uint8_t(std::clamp(p.group, 0, AudioMixCore::MAX_GROUPS - 1));
    c.ignorePause = p.ignorePause;
    c.loop = p.loop;
    // Set before sending, so that after a refused command MarkDone brings doneGen level with it
    // and the slot reads as free.
    s.owner[size_t(slot)] = gen;
    if (!Send(c)) {
        // The render side never saw it, so it will never report it: free the slot here.
        s.core->MarkDone(slot, gen);
        return {};
    }
    // The command holds only a raw pointer; the caller's ClipPtr covers the time until this
    // insert. Playing the same clip again adds no second entry.
    s.retained.insert(p.clip);
    return {slot, gen};
}

bool AudioEngine::IsActive(AudioVoice v) {
    State& s = S();
    if (!s.core || v.slot < 0 || v.slot >= AudioMixCore::MAX_SLOTS) return false;
    // For a handle of slot 3, generation 7: owner 7 with doneGen 5 is active, owner 7 with doneGen
    // 7 has finished, and owner 9 means the slot now belongs to a later voice.
    return s.owner[size_t(v.slot)] == v.gen && s.core->doneGen(v.slot) != v.gen;
}

VoiceEnd AudioEngine::EndOf(AudioVoice v) {
    State& s = S();
    if (!s.core || v.slot < 0 || v.slot >= AudioMixCore::MAX_SLOTS) return VoiceEnd::None;
    // The reason can be read only from the voice's end until its slot is handed out again; before
    // and after that the answer is None.
    if (s.owner[size_t(v.slot)] != v.gen || s.core->doneGen(v.slot) != v.gen) return VoiceEnd::None;
    return s.core->endReason(v.slot);
}

namespace {

void SendVoice(AudioVoice v, AudioCommand::Kind kind, float value) {
    // Calls on finished or replaced voices end here and take no room in the command queue. The
    // generation still travels with the command, as the voice may end before the core reads it.
    if (!AudioEngine::IsActive(v)) return;
    AudioCommand c;
    c.kind = kind;
    c.slot = uint16_t(v.slot);
    c.gen = v.gen;
    c.value = value;
    Send(c);
}

}  // namespace

void AudioEngine::Stop(AudioVoice v) {
    SendVoice(v, AudioCommand::Kind::Stop, 0.f);
}
void AudioEngine::SetVolume(AudioVoice v, float volume) {
    SendVoice(v, AudioCommand::Kind::SetVolume, std::max(0.f, Finite(volume, 0.f)));
}
void AudioEngine::SetPitch(AudioVoice v, float pitch) {
    SendVoice(v, AudioCommand::Kind::SetPitch, std::clamp(Finite(pitch, 1.f), 0.01f, 8.f));
}
void AudioEngine::SetPan(AudioVoice v, float pan) {
    SendVoice(v, AudioCommand::Kind::SetPan, std::clamp(Finite(pan, 0.f), -1.f, 1.f));
}

// The flag is kept even without a core, but Init runs Shutdown, which clears it, so a pause has to
// be set after Init.
void AudioEngine::SetPause(bool paused) {
    State& s = S();
    s.paused = paused;
    AudioCommand c;
    c.kind = AudioCommand::Kind::SetPause;
    c.value = paused ? 1.f : 0.f;
    Send(c);
}

bool AudioEngine::IsPaused() {
    return S().paused;
}

void AudioEngine::Pump() {
    State& s = S();
    if (!s.core) return;
    const auto take = [&s](const float* buf, int frames) {
        if (s.recorder.isOpen()) s.recorder.Write(buf, frames);
        s.meter.Add(buf, frames);
        if (s.tap && frames > 0) s.tap(buf, frames);
    };
    if (s.sdl) {
        // An app in the background is not heard, as on a phone; it resumes where it was.
        s.sdl->SetSuspended(Application::isPaused());
        // With nobody to receive the sound the queue is left undrained.
        if (!s.recorder.isOpen() && !s.meter.isOpen() && !s.tap) return;
        float buf[1024];
        int n = 0;
        // The queue holds interleaved stereo floats, so a full buffer of 1024 is 512 frames. The
        // remainder goes out after the loop.
        while (s.capture->Pop(buf[n])) {
            if (++n == 1024) {
                take(buf, n / 2);
                n = 0;
            }
        }
        take(buf, n / 2);
        return;
    }
    // Offline and silent runs: exactly the frames the clock has advanced by.
    const int64_t target = int64_t(std::floor((ClockNow() - s.origin) * s.config.sampleRate + 1e-6));
    // The target is the total since Init, so rounding never adds up from call to call, and the
    // small epsilon keeps a product just under a whole number from losing a frame. A step of 0.1 s
    // at 48000 Hz is 4800 frames, rendered as 4096 and then 704. If the clock has not advanced,
    // nothing is rendered.
    while (s.rendered < target) {
        const int n = int(std::min<int64_t>(target - s.rendered, OFFLINE_CHUNK));
        s.core->Render(s.scratch.data(), n);
        take(s.scratch.data(), n);
        s.rendered += n;
    }
}

bool AudioEngine::StartRecording(const std::string& path) {
    State& s = S();
    if (!s.core) return false;
    if (!s.recorder.Open(path, s.config.sampleRate, 2)) return false;
    // Attached only once the file is open, so a failed Open leaves the capture as it was.
    if (s.sdl) s.sdl->SetCapture(s.capture.get());
    return true;
}

bool AudioEngine::StartMetering() {
    State& s = S();
    if (!s.core || !s.meter.Open(s.config.sampleRate, 2)) return false;
    if (s.sdl) s.sdl->SetCapture(s.capture.get());
    return true;
}

void AudioEngine::SetMixTap(MixTap tap) {
    State& s = S();
    if (!s.core) return;
    if (tap) {
        s.tap = std::move(tap);
        if (s.sdl) s.sdl->SetCapture(s.capture.get());
        return;
    }
    // Draining is needed only when the tap is the last receiver. Otherwise the capture stays
    // attached and the next Pump serves the others. The tap must still be set during this Pump,
    // which would return early with no receiver.
    if (s.sdl && !s.recorder.isOpen() && !s.meter.isOpen()) {
        // Detach first, then drain: what the last callbacks copied must reach the tap too.
        s.sdl->DetachCapture();
        Pump();
    }
    s.tap = nullptr;
}

// The recorder closes after the drain, because Pump writes only to an open one. Without a device
// nothing is queued, so the file ends at the last Pump.
void AudioEngine::StopRecording() {
    State& s = S();
    if (s.sdl) {
        // Detach first, then drain: what the last callbacks copied must reach the file too.
        if (!s.meter.isOpen() && !s.tap) s.sdl->DetachCapture();
        Pump();
    }
    s.recorder.Close();
}

AudioStats AudioEngine::Stats() {
    State& s = S();
    AudioStats out;
    out.device = s.device;
    out.commandsDropped = s.commandsDropped;
    if (s.core) {
        const AudioMixStats m = s.core->stats();
        out.framesRendered = m.framesRendered;
        out.voicesStarted = m.voicesStarted;
        out.voicesDropped = m.voicesDropped;
        out.voicesStolen = m.voicesStolen;
        out.peakVoices = m.peakVoices;
        out.peakOut = m.peakOut;
        out.limiterMinGain = m.limiterMinGain;
    }
    // The loudness figures are filled in only while the meter is open, so check metered before
    // using them.
    out.metered = s.meter.isOpen();
    if (out.metered) {
        out.loudnessLufs = s.meter.IntegratedLufs();
        out.truePeakDb = s.meter.TruePeakDb();
    }
    if (s.sdl) {
        out.underruns = s.sdl->underruns();
        out.captureDropped = s.sdl->captureDropped();
    }
    return out;
}

}  // namespace pf
