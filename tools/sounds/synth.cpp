/*
 * Builds sounds by adding sine partials, shaped noise and envelopes into float buffers, with
 * helpers to filter and level the result. The Add functions mix on top of what a buffer already
 * holds, so the caller sizes and zeroes it first and calls Normalize last. Stereo buffers are
 * interleaved, and positions count frames, not samples. With wrapping on, whatever runs past the
 * end lands at the beginning, and the filters are warmed up on the same material, which is how a
 * loop joins without a seam. Noise comes from fixed seeds, so a repeated call adds the same
 * samples.
 */
#include "tools/sounds/synth.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {

constexpr double TAU = 6.283185307179586;

// Rises smoothly from 0 at t = 0 to 1 at t = len, passing 0.5 halfway. The length is tested first,
// so a zero length means fully open at once and never divides by zero.
float RaisedCosine(float t, float len) {
    if (len <= 0.f || t >= len) return 1.f;
    if (t <= 0.f) return 0.f;
    return 0.5f - 0.5f * std::cos(float(TAU / 2) * t / len);
}

// Where frame i lands in a buffer of n frames: wrapped around, or -1 when it falls outside.
int64_t Place(int64_t i, int64_t n, bool wrap) {
    if (wrap) {
        // The remainder keeps the sign of i in C++: with n = 10, frame -3 gives -3 and is moved to
        // 7. The buffer must not be empty here.
        i %= n;
        return i < 0 ? i + n : i;
    }
    return i >= 0 && i < n ? i : -1;
}

}  // namespace

// Equal temperament around note 69 at 440 Hz; 12 notes up doubles the frequency, and note 60 comes
// out at about 261.6 Hz.
float NoteHz(int midi) {
    return 440.f * std::pow(2.f, float(midi - 69) / 12.f);
}

// A partial falls as exp(-t / decay), which reaches a thousandth, or -60 dB, after 6.908 decay
// times. The slowest partial therefore sets the length: a decay of 1 s rings for about 6.9 s plus
// the attack.
float TailSeconds(const Strike& s) {
    float longest = 0.f;
    for (const Partial& p : s.partials) longest = std::max(longest, p.decay);
    return s.attack + longest * 6.908f;  // ln(1000)
}

void AddStrike(std::vector<float>& out, int64_t start, const Strike& s, float gain, bool wrap) {
    const float length = s.length > 0.f ? s.length : TailSeconds(s);
    const int64_t n = int64_t(length * RATE);
    const int64_t size = int64_t(out.size());
    std::vector<Partial> parts = s.partials;
    // Dividing by the frequency makes detune an offset in Hz. The added half-strength copy of the
    // first partial beats against it that many times a second, so 1.4 gives 1.4 beats.
    if (s.detune != 0.f && !parts.empty())
        parts.push_back({parts[0].ratio + s.detune / s.freq, parts[0].amp * 0.5f, parts[0].decay});
    for (int64_t i = 0; i < n; ++i) {
        const int64_t at = Place(start + i, size, wrap);
        // Skips instead of stopping, since a note with a negative start may still enter the buffer
        // later.
        if (at < 0) continue;
        const float t = float(i) / RATE;
        // The last 30 ms fade out, so a cut tail never clicks.
        const float tail = std::clamp((length - t) / 0.03f, 0.f, 1.f);
        float v = 0.f;
        for (const Partial& p : parts) {
            const float f = s.freq * p.ratio;
            // Partials close to half the sample rate are left out; above that half they would fold
            // back as false lower tones.
            if (f >= RATE * 0.45f) continue;
            v += p.amp * std::exp(-t / p.decay) * float(std::sin(TAU * f * t));
        }
        out[size_t(at)] += gain * v * RaisedCosine(t, s.attack) * tail;
    }
    if (s.noise <= 0.f) return;
    // The strike: noise under a raised-cosine window, its low end taken off by a one-pole
    // high-pass so it clicks bright instead of thumping.
    Rng rng(uint32_t(s.freq * 7.f) + uint32_t(s.noiseHz));
    const int64_t burst = int64_t(s.noiseSec * RATE);
    // One-pole coefficient: the higher the cutoff, the smaller it gets and the more of the low end
    // is removed.
    const float a = std::exp(-float(TAU) * s.noiseHz / RATE);
    float prevIn = 0.f, prevOut = 0.f;
    for (int64_t i = 0; i < burst; ++i) {
        const int64_t at = Place(start + i, size, wrap);
        // Drawn and filtered even for frames outside the buffer, so the part that does land inside
        // is the same wherever the strike starts.
        const float x = rng.Unit() * 2.f - 1.f;
        const float y = a * (prevOut + x - prevIn);
        prevIn = x;
        prevOut = y;
        const float w = std::sin(float(TAU / 2) * float(i) / float(burst));
        if (at >= 0) out[size_t(at)] += gain * s.noise * y * w * w;
    }
}

// The release comes after the duration, so a pad sounds for both added together. Pads placed one
// duration apart overlap by the release and crossfade.
void AddPad(std::vector<float>& stereo, const PadNote& n, bool wrap) {
    const int64_t frames = int64_t(stereo.size() / 2);
    const float total = n.duration + n.release;
    const int64_t len = int64_t(total * RATE);
    const int64_t start = int64_t(n.start * RATE);
    // Equal-power panning: -1..1 maps to 0..90 degrees, so the centre gives both sides 0.707 and
    // the summed power stays constant.
    const float a = (std::clamp(n.pan, -1.f, 1.f) + 1.f) * float(TAU / 8);
    const float gl = std::cos(a), gr = std::sin(a);
    // Soft harmonics only: a warm, round tone with nothing sharp in it. A second voice a few
    // cents sharp sits on the other side, and their slow beating makes the pad breathe and wide.
    static const float harm[] = {1.f, 0.28f, 0.1f, 0.04f};
    // Phase is accumulated step by step because the vibrato keeps changing the frequency;
    // computing it from t times the current frequency would make the pitch swing ever wider as the
    // note goes on.
    double phase[2][4] = {};
    const float detune[2] = {1.f, 1.0012f};
    for (int64_t i = 0; i < len; ++i) {
        const int64_t at = Place(start + i, frames, wrap);
        if (at < 0) continue;
        const float t = float(i) / RATE;
        float env = RaisedCosine(t, n.attack);
        if (t > n.duration) env *= 1.f - RaisedCosine(t - n.duration, n.release);
        // Sways the pitch by 0.15 percent about once in 4.8 s. Adding the note's frequency as a
        // phase keeps the voices of a chord from swaying in step.
        const float vib = 1.f + 0.0015f * std::sin(float(TAU) * 0.21f * t + n.freq);
        float v[2] = {0.f, 0.f};
        for (int k = 0; k < 2; ++k)
            for (int h = 0; h < 4; ++h) {
                phase[k][h] += TAU * n.freq * detune[k] * float(h + 1) * vib / RATE;
                v[k] += harm[h] * float(std::sin(phase[k][h]));
            }
        const float g = env * n.gain * 0.7f;
        // The second voice uses the two gains swapped, which puts it at the mirrored position.
        stereo[size_t(at) * 2] += g * (v[0] * gl + v[1] * gr);
        stereo[size_t(at) * 2 + 1] += g * (v[0] * gr + v[1] * gl);
    }
}

void AddMonoToStereo(std::vector<float>& stereo, const std::vector<float>& mono, int64_t start, float gain,
                     float pan, bool wrap) {
    const int64_t frames = int64_t(stereo.size() / 2);
    const float a = (std::clamp(pan, -1.f, 1.f) + 1.f) * float(TAU / 8);
    const float gl = std::cos(a) * gain, gr = std::sin(a) * gain;
    for (size_t i = 0; i < mono.size(); ++i) {
        const int64_t at = Place(start + int64_t(i), frames, wrap);
        if (at < 0) continue;
        stereo[size_t(at) * 2] += mono[i] * gl;
        stereo[size_t(at) * 2 + 1] += mono[i] * gr;
    }
}

// One factor serves all samples, so the balance between channels is kept. Quieter buffers are
// raised as well as louder ones lowered, and a silent one is left alone.
void Normalize(std::vector<float>& buf, float peak) {
    float m = 0.f;
    for (float v : buf) m = std::max(m, std::fabs(v));
    if (m <= 0.f) return;
    const float k = peak / m;
    for (float& v : buf) v *= k;
}

void HighPass(std::vector<float>& buf, int channels, float hz, bool loop) {
    // RBJ cookbook biquad, Q = 1/sqrt(2).
    const double w = TAU * hz / RATE, cw = std::cos(w), alpha = std::sin(w) / (2.0 * 0.7071067811865476);
    const double a0 = 1.0 + alpha;
    const double b0 = (1.0 + cw) / 2.0 / a0, b1 = -(1.0 + cw) / a0, b2 = b0;
    const double a1 = -2.0 * cw / a0, a2 = (1.0 - alpha) / a0;
    const size_t frames = buf.size() / size_t(channels);
    for (int c = 0; c < channels; ++c) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        // For a loop, the first pass just runs the filter over the buffer and writes nothing. The
        // second then starts with the state left by the last frames, as if the loop had already
        // been playing; starting from zero would leave a step at the seam.
        for (int pass = loop ? 0 : 1; pass < 2; ++pass)
            for (size_t f = 0; f < frames; ++f) {
                float& v = buf[f * size_t(channels) + size_t(c)];
                const double x = v;
                const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
                x2 = x1;
                x1 = x;
                y2 = y1;
                y1 = y;
                if (pass == 1) v = float(y);
            }
    }
}

void AddAir(std::vector<float>& stereo, float hz, float gain, uint32_t seed) {
    const size_t frames = stereo.size() / 2;
    std::vector<float> air(stereo.size());
    Rng rng(seed);
    for (float& v : air) v = rng.Unit() * 2.f - 1.f;
    // Two passes in a row double the slope to 24 dB per octave.
    HighPass(air, 2, hz, true);
    HighPass(air, 2, hz, true);
    // A soft top as well: air, not hiss up to the edge of hearing.
    for (int c = 0; c < 2; ++c) {
        // The low-pass sits two octaves above the high-pass: 3000 Hz gives 12 kHz.
        const float k = 1.f - std::exp(-float(TAU) * 4.f * hz / RATE);
        float lp = 0.f;
        for (int pass = 0; pass < 2; ++pass)
            for (size_t f = 0; f < frames; ++f) {
                lp += (air[f * 2 + size_t(c)] - lp) * k;
                if (pass == 1) air[f * 2 + size_t(c)] = lp;
            }
    }
    // Two slow swells that fit the loop a whole number of times, so the loop stays seamless.
    const double len = double(frames);
    for (size_t f = 0; f < frames; ++f) {
        const double t = double(f) / len;
        // The product of the sines stays within -1..1, so the swell moves between 0.2 and 1 and
        // the air never quite vanishes.
        const float swell = float(0.6 + 0.4 * std::sin(TAU * 3.0 * t) * std::sin(TAU * 5.0 * t + 1.0));
        stereo[f * 2] += gain * swell * air[f * 2];
        stereo[f * 2 + 1] += gain * swell * air[f * 2 + 1];
    }
}

}  // namespace synth
