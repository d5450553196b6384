#include "platform/audio/reverb.h"

#include <algorithm>
#include <cmath>

namespace pf {

namespace {

constexpr float DIFFUSION = 0.6f;
constexpr float PRE_DELAY_SEC = 0.012f;
// Mutually prime lengths at 48 kHz, so the echoes of the lines never line up into a flutter.
constexpr int LINE_FRAMES[4] = {1447, 1777, 2111, 2539};
constexpr int DIFFUSER_FRAMES[2] = {241, 557};

size_t Scaled(int frames48k, int rate) {
    return std::max<size_t>(1, size_t(std::lround(double(frames48k) * rate / 48000.0)));
}

}  // namespace

Reverb::Reverb(int sampleRate, float decaySec, float dampHz) {
    const int rate = sampleRate > 0 ? sampleRate : 48000;
    const float decay = std::max(0.1f, decaySec);
    for (int i = 0; i < 4; ++i) {
        Line& l = _lines[size_t(i)];
        l.buf.assign(Scaled(LINE_FRAMES[i], rate), 0.f);
        // -60 dB after `decay` seconds: each pass of a line of d frames takes d / (decay * rate) of it.
        l.gain = std::pow(10.f, -3.f * float(l.buf.size()) / (decay * float(rate)));
    }
    for (int i = 0; i < 2; ++i) _diffusers[size_t(i)].buf.assign(Scaled(DIFFUSER_FRAMES[i], rate), 0.f);
    _pre.assign(size_t(PRE_DELAY_SEC * float(rate)) + 1, 0.f);
    _damp = 1.f - std::exp(-6.2831853f * dampHz / float(rate));
    _tailFrames = int64_t(decay * 1.5f * float(rate));
}

void Reverb::Clear() {
    for (Line& l : _lines) {
        std::fill(l.buf.begin(), l.buf.end(), 0.f);
        l.lp = 0.f;
    }
    for (Allpass& a : _diffusers) std::fill(a.buf.begin(), a.buf.end(), 0.f);
    std::fill(_pre.begin(), _pre.end(), 0.f);
    _idle = true;
    _quietFrames = 0;
}

float Reverb::diffuse(Allpass& a, float x) const {
    const float delayed = a.buf[a.at];
    const float y = delayed - DIFFUSION * x;
    a.buf[a.at] = x + DIFFUSION * y;
    a.at = a.at + 1 == a.buf.size() ? 0 : a.at + 1;
    return y;
}

void Reverb::Process(const float* in, float* out, int frames) {
    bool heard = false;
    for (int i = 0; i < frames && !heard; ++i) heard = in[i] != 0.f;
    if (heard) {
        _idle = false;
        _quietFrames = 0;
    } else if (!_idle && (_quietFrames += frames) > _tailFrames) {
        Clear();  // what is left is far below hearing: drop it rather than let denormals creep in
    }
    if (_idle) return;
    for (int i = 0; i < frames; ++i) {
        const float pre = _pre[_preAt];
        _pre[_preAt] = in[i];
        _preAt = _preAt + 1 == _pre.size() ? 0 : _preAt + 1;
        const float x = diffuse(_diffusers[1], diffuse(_diffusers[0], pre));
        float y[4];
        for (int k = 0; k < 4; ++k) {
            Line& l = _lines[size_t(k)];
            l.lp += (l.buf[l.at] - l.lp) * _damp;
            y[k] = l.lp;
        }
        // Hadamard mixing keeps the energy (a 4 x 4 orthogonal matrix, scaled by 1/2).
        const float a = y[0] + y[1], b = y[0] - y[1], c = y[2] + y[3], d = y[2] - y[3];
        const float m[4] = {0.5f * (a + c), 0.5f * (b + d), 0.5f * (a - c), 0.5f * (b - d)};
        for (int k = 0; k < 4; ++k) {
            Line& l = _lines[size_t(k)];
            l.buf[l.at] = x + m[k] * l.gain;
            l.at = l.at + 1 == l.buf.size() ? 0 : l.at + 1;
        }
        out[i * 2] += 0.6f * (y[0] - y[2] + y[1]);
        out[i * 2 + 1] += 0.6f * (y[1] + y[3] - y[0]);
    }
}

}  // namespace pf
