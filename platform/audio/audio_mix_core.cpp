/*
 * Mixes voices into interleaved stereo, in blocks of at most BLOCK frames. Render first drains the
 * command ring through apply, which starts, releases or alters voices; then, block by block, it
 * glides the group gains, adds the voices into _acc and their reverb share into _send, and passes
 * the sum through the reverb and the limiter. A running voice leaves in one of two ways: finish
 * ends it at once, while release only marks it, so that the next mixVoice fades it out and then
 * calls finish. Either way the slot's generation is published last, which frees the slot for the
 * main thread.
 */
#include "platform/audio/audio_mix_core.h"

#include <algorithm>
#include <cmath>

namespace pf {

namespace {

// Constant-power pan: both channels at 1/sqrt(2) in the middle, one channel at 1 at either side.
void PanGains(float pan, float& l, float& r) {
    // Maps -1 … 1 onto a quarter circle: pan 0 gives pi/4 and gains of about 0.707 each, pan -1
    // gives angle 0, so left 1 and right 0. The squares of the two gains sum to 1 at each
    // position.
    const float p = std::clamp(std::isfinite(pan) ? pan : 0.f, -1.f, 1.f);
    const float a = (p + 1.f) * 0.25f * 3.14159265f;
    l = std::cos(a);
    r = std::sin(a);
}

float Finite(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

}  // namespace

AudioMixCore::AudioMixCore(int sampleRate, int voiceLimit, size_t commandCapacity)
    : _rate(sampleRate > 0 ? sampleRate : 48000),
      _voiceLimit(std::clamp(voiceLimit, 1, MAX_SLOTS)),
      _commands(commandCapacity),
      _reverb(_rate),
      _send(size_t(BLOCK)),
      _acc(size_t(BLOCK) * 2) {
    // Value-initialised atomics hold 0, which would mute each group until the main thread set a
    // gain; the sends are meant to begin at 0 and are left alone.
    for (auto& g : _groupGain) g.store(1.f);
    // Release of about 150 ms: long enough not to pump on every ring, short enough to recover.
    _release = std::exp(-1.f / (0.15f * float(_rate)));
    _glideFrames = GAIN_GLIDE_SEC * float(_rate);
}

// Moves each gain a fraction k of its remaining distance, with k derived from the block length so
// that the glide's speed does not depend on it. At 48000 Hz _glideFrames is 2880, and a full block
// of 256 covers about 8.5% of the way. The first call jumps straight to the targets, even with 0
// frames.
void AudioMixCore::glideGains(int frames) {
    const float k = 1.f - std::exp(-float(frames) / _glideFrames);
    for (int g = 0; g < MAX_GROUPS; ++g) {
        const float target = _groupGain[size_t(g)].load(std::memory_order_relaxed);
        float& now = _gainNow[g];
        now = _gainsStarted ? now + (target - now) * k : target;
        if (std::fabs(now - target) < 1e-6f) now = target;
    }
    _gainsStarted = true;
}

float AudioMixCore::levelOf(const Voice& v) const {
    return v.volume * _gainNow[v.group] * v.clip->LevelAt(int64_t(v.pos));
}

// The reason must be stored before the generation: the release store pairs with the acquire load
// in doneGen, so a reader that sees this generation also sees its reason.
void AudioMixCore::publishEnd(int slot, uint32_t gen, VoiceEnd why) {
    _endReason[size_t(slot)].store(uint8_t(why), std::memory_order_relaxed);
    _done[size_t(slot)].store(gen, std::memory_order_release);
}

void AudioMixCore::SetGroupGain(int group, float linear) {
    if (group < 0 || group >= MAX_GROUPS) return;
    _groupGain[size_t(group)].store(std::max(0.f, Finite(linear, 0.f)), std::memory_order_relaxed);
}

void AudioMixCore::SetGroupSend(int group, float linear) {
    if (group < 0 || group >= MAX_GROUPS) return;
    _groupSend[size_t(group)].store(std::clamp(Finite(linear, 0.f), 0.f, 4.f), std::memory_order_relaxed);
}

void AudioMixCore::apply(const AudioCommand& c) {
    // A pause addresses no slot, so it is handled before the slot and generation checks.
    if (c.kind == AudioCommand::Kind::SetPause) {
        _paused = c.value != 0.f;
        return;
    }
    if (c.slot >= MAX_SLOTS) return;
    Voice& v = _voices[c.slot];
    if (c.kind == AudioCommand::Kind::Play) {
        startVoice(c);
        return;
    }
    if (!v.active || v.gen != c.gen) return;  // a command for a voice that has ended already
    switch (c.kind) {
        case AudioCommand::Kind::Stop:
            release(v, VoiceEnd::Stopped);
            break;
        case AudioCommand::Kind::SetVolume:
            v.volume = std::max(0.f, Finite(c.value, 0.f));
            break;
        case AudioCommand::Kind::SetPitch:
            v.pitch = std::clamp(Finite(c.value, 1.f), 0.01f, 8.f);
            // Clip frames advanced per output frame: a 44100 Hz clip at pitch 2 on a 48000 Hz
            // output steps by 1.8375.
            v.step = double(v.clip->sampleRate) / _rate * v.pitch;
            break;
        case AudioCommand::Kind::SetPan:
            v.pan = Finite(c.value, 0.f);
            break;
        default:
            break;
    }
}

// Looks for the voice to displace: the highest priority number, then the lowest level, with the
// lower slot kept on a tie. Releasing voices are skipped because they have already left the count.
// With the cap reached and the victim at priority 128 and level 0.2, a newcomer at 128 needs a
// level above 0.2; an equal one is refused.
bool AudioMixCore::makeRoom(int16_t priority, float level) {
    int count = 0, victim = -1;
    float victimLevel = 0.f;
    for (int i = 0; i < MAX_SLOTS; ++i) {
        const Voice& v = _voices[size_t(i)];
        if (!v.active || v.releasing) continue;
        ++count;
        const float l = levelOf(v);
        if (victim >= 0) {
            const Voice& w = _voices[size_t(victim)];
            if (v.priority < w.priority || (v.priority == w.priority && l >= victimLevel)) continue;
        }
        victim = i;
        victimLevel = l;
    }
    if (count < _voiceLimit) return true;
    if (victim < 0) return false;
    const Voice& w = _voices[size_t(victim)];
    if (w.priority < priority || (w.priority == priority && victimLevel >= level)) return false;
    release(_voices[size_t(victim)], VoiceEnd::Stolen);
    _dropped.fetch_add(1, std::memory_order_relaxed);
    _stolen.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void AudioMixCore::startVoice(const AudioCommand& c) {
    Voice& v = _voices[c.slot];
    // This has to precede makeRoom, or the old voice would still count toward the cap and could be
    // picked as the victim just before its slot is overwritten.
    if (v.active) finish(v, c.slot);  // the main thread reused a slot it thought free: a bug, but safe
    const bool playable =
        c.clip && c.clip->frames() > 0 && c.startFrame >= 0 && c.startFrame < c.clip->frames();
    const float volume = std::max(0.f, Finite(c.volume, 0.f));
    const uint8_t group = c.group < MAX_GROUPS ? c.group : 0;
    const float level = playable ? volume * _gainNow[group] * c.clip->LevelAt(c.startFrame) : 0.f;
    if (!playable || !makeRoom(c.priority, level)) {
        // An unplayable clip is also published as Refused, so its slot comes free, but only a
        // refusal by the cap counts as dropped.
        if (playable) _dropped.fetch_add(1, std::memory_order_relaxed);
        publishEnd(c.slot, c.gen, VoiceEnd::Refused);
        return;
    }
    v = Voice{};
    v.clip = c.clip;
    v.pos = double(c.startFrame);
    v.pitch = std::clamp(Finite(c.pitch, 1.f), 0.01f, 8.f);
    v.step = double(c.clip->sampleRate) / _rate * v.pitch;
    v.volume = volume;
    v.pan = Finite(c.pan, 0.f);
    v.delay = std::max<int64_t>(0, c.delayFrames);
    v.serial = ++_serial;
    v.gen = c.gen;
    v.priority = c.priority;
    v.group = group;
    v.ignorePause = c.ignorePause;
    v.loop = c.loop;
    v.active = true;
    _started.fetch_add(1, std::memory_order_relaxed);
    const int n = _activeCount.fetch_add(1, std::memory_order_relaxed) + 1;
    if (n > _peakVoices.load(std::memory_order_relaxed)) _peakVoices.store(n, std::memory_order_relaxed);
}

// The count falls here and not when the fade ends, so a newcomer can take the place at once. The
// early return keeps the first reason if a voice is both stolen and stopped.
void AudioMixCore::release(Voice& v, VoiceEnd why) {
    if (!v.active || v.releasing) return;
    v.releasing = true;
    v.why = why;
    _activeCount.fetch_sub(1, std::memory_order_relaxed);
}

void AudioMixCore::finish(Voice& v, int slot) {
    if (!v.active) return;
    // release has already taken a releasing voice off the count; a second decrement would let it
    // drift below the real number.
    if (!v.releasing) _activeCount.fetch_sub(1, std::memory_order_relaxed);
    v.active = false;
    v.releasing = false;
    publishEnd(slot, v.gen, v.why);
}

void AudioMixCore::mixVoice(Voice& v, int slot, float* acc, float* send, int frames, const float* groupGain) {
    int off = 0;
    if (v.releasing && (v.delay > 0 || v.fresh)) {  // never sounded: nothing to fade
        finish(v, slot);
        return;
    }
    if (v.delay > 0) {
        // A delay may end inside a block: 300 frames use up one block of 256 entirely, then 44 of
        // the next, where the voice sounds from frame 44 on and ramps over the remaining 212.
        const int64_t wait = std::min<int64_t>(v.delay, frames);
        v.delay -= wait;
        off = int(wait);
        if (off >= frames) return;
    }
    float pl, pr;
    PanGains(v.pan, pl, pr);
    // A releasing voice gets a target of 0, so the ordinary gain ramp below doubles as its
    // fade-out.
    const float g = v.releasing ? 0.f : v.volume * groupGain[v.group];
    const float tl = g * pl, tr = g * pr;
    if (v.fresh) {
        // Starting inside the clip meets the waveform mid-swing: fade in over the first block.
        v.gainL = v.pos > 0.0 ? 0.f : tl;
        v.gainR = v.pos > 0.0 ? 0.f : tr;
        v.fresh = false;
    }
    const int n = frames - off;
    const float dl = (tl - v.gainL) / float(n), dr = (tr - v.gainR) / float(n);
    float gl = v.gainL, gr = v.gainR;
    const AudioClip& c = *v.clip;
    const int64_t last = c.frames() - 1;
    const float* s = c.samples.data();
    const bool stereo = c.channels == 2;
    const float wet = _sendNow[v.group] * 0.5f;  // of the two channels' gains
    double pos = v.pos;
    for (int i = off; i < frames; ++i) {
        if (pos > double(last)) {
            if (!v.loop) {
                finish(v, slot);
                break;
            }
            // For a loop of 1000 frames, 1000.25 wraps to 0.25, while 999.5 stays put and is
            // blended between frame 999 and frame 0, which joins the seam. fmod also copes with a
            // step longer than the whole clip.
            pos = std::fmod(pos, double(c.frames()));
        }
        const int64_t i0 = int64_t(pos);
        const float t = float(pos - double(i0));
        // The frame after the last is the first again when looping, silence otherwise.
        const int64_t i1 = i0 < last ? i0 + 1 : (v.loop ? 0 : -1);
        gl += dl;
        gr += dr;
        if (stereo) {
            const float l0 = s[i0 * 2], r0 = s[i0 * 2 + 1];
            const float l1 = i1 >= 0 ? s[i1 * 2] : 0.f, r1 = i1 >= 0 ? s[i1 * 2 + 1] : 0.f;
            // A stereo clip keeps its two channels; the pan only balances them.
            const float l = (l0 + (l1 - l0) * t) * gl * 1.41421356f;
            const float r = (r0 + (r1 - r0) * t) * gr * 1.41421356f;
            acc[i * 2] += l;
            acc[i * 2 + 1] += r;
            if (wet > 0.f) send[i] += (l + r) * wet;
        } else {
            const float a = s[i0], b = i1 >= 0 ? s[i1] : 0.f;
            const float x = a + (b - a) * t;
            acc[i * 2] += x * gl;
            acc[i * 2 + 1] += x * gr;
            if (wet > 0.f) send[i] += x * (gl + gr) * wet;
        }
        pos += v.step;
    }
    v.pos = pos;
    v.gainL = tl;
    v.gainR = tr;
    // Does nothing if the loop above already finished the voice, since finish clears releasing.
    if (v.releasing) finish(v, slot);
}

void AudioMixCore::limit(const float* acc, float* out, int frames) {
    float env = _env, minGain = 1.f, peak = 0.f;
    for (int i = 0; i < frames; ++i) {
        const float l = acc[i * 2], r = acc[i * 2 + 1];
        const float m = std::max(std::fabs(l), std::fabs(r));
        // The envelope jumps up to a louder sample at once and decays slowly otherwise. Both
        // channels share one gain, which keeps the stereo image: with an envelope of 1.2, samples
        // 1.2 and 0.5 become 0.841 and about 0.35.
        env = m > env ? m : env * _release + m * (1.f - _release);
        env = std::max(env, m);
        const float gain = env > LIMIT_CEILING ? LIMIT_CEILING / env : 1.f;
        minGain = std::min(minGain, gain);
        const float ol = l * gain, orr = r * gain;
        out[i * 2] = ol;
        out[i * 2 + 1] = orr;
        peak = std::max(peak, std::max(std::fabs(ol), std::fabs(orr)));
    }
    // A NaN or infinite envelope would feed itself in every later block, so it restarts from 0.
    _env = std::isfinite(env) ? env : 0.f;
    if (peak > _peakOut.load(std::memory_order_relaxed)) _peakOut.store(peak, std::memory_order_relaxed);
    if (minGain < _minGain.load(std::memory_order_relaxed))
        _minGain.store(minGain, std::memory_order_relaxed);
}

void AudioMixCore::Render(float* out, int frames) {
    if (!_gainsStarted) glideGains(0);  // newcomers are judged by the gains they will start with
    AudioCommand c;
    while (_commands.Pop(c)) apply(c);
    while (frames > 0) {
        const int n = std::min(frames, BLOCK);
        std::fill(_acc.begin(), _acc.begin() + size_t(n) * 2, 0.f);
        std::fill(_send.begin(), _send.begin() + n, 0.f);
        glideGains(n);
        for (int g = 0; g < MAX_GROUPS; ++g)
            _sendNow[g] = _groupSend[size_t(g)].load(std::memory_order_relaxed);
        const float* gains = _gainNow;
        for (int i = 0; i < MAX_SLOTS; ++i) {
            Voice& v = _voices[size_t(i)];
            if (!v.active) continue;
            // A held voice skips mixVoice, so its position and its remaining delay both stand
            // still.
            if (_paused && !v.ignorePause) {
                if (v.releasing) finish(v, i);  // held silent already: nothing to fade
                continue;
            }
            mixVoice(v, i, _acc.data(), _send.data(), n, gains);
        }
        // Runs even when no voice sounded, so that a tail can ring on after its source has ended.
        _reverb.Process(_send.data(), _acc.data(), n);
        limit(_acc.data(), out, n);
        out += size_t(n) * 2;
        frames -= n;
        _framesRendered.fetch_add(n, std::memory_order_relaxed);
    }
}

// The counters are loaded one by one while Render may be running, so they need not all belong to
// the same moment.
AudioMixStats AudioMixCore::stats() const {
    AudioMixStats s;
    s.framesRendered = _framesRendered.load();
    s.voicesStarted = _started.load();
    s.voicesDropped = _dropped.load();
    s.voicesStolen = _stolen.load();
    s.peakVoices = _peakVoices.load();
    s.peakOut = _peakOut.load();
    s.limiterMinGain = _minGain.load();
    return s;
}

}  // namespace pf
