/*
 * Feeds interleaved float audio to libebur128 and keeps a running maximum of the momentary
 * loudness, since the library reports that value only for the current window. Open must succeed
 * before Add has any effect, and the getters turn a closed meter, a failed query or silence into
 * minus infinity. Close frees the state but leaves the recorded maximum readable until the next
 * Open.
 */
#include "platform/audio/loudness_meter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pf {

namespace {
constexpr double NO_LEVEL = -std::numeric_limits<double>::infinity();

ebur128_state* St(void* p) {
    return static_cast<ebur128_state*>(p);
}
}  // namespace

bool LoudnessMeter::Open(int sampleRate, int channels) {
    Close();
    if (sampleRate <= 0 || channels < 1 || channels > 2) return false;
    _st = ebur128_init(unsigned(channels), static_cast<unsigned long>(sampleRate),
                       EBUR128_MODE_I | EBUR128_MODE_M | EBUR128_MODE_TRUE_PEAK);
    _channels = channels;
    _checkEvery = std::max(1, sampleRate / 10);  // the momentary window moves in 100 ms steps
    _sinceCheck = 0;
    _momentaryMax = NO_LEVEL;
    return _st != nullptr;
}

void LoudnessMeter::Close() {
    if (ebur128_state* st = St(_st)) ebur128_destroy(&st);
    _st = nullptr;
}

void LoudnessMeter::Add(const float* interleaved, int64_t frames) {
    if (!_st || frames <= 0) return;
    while (frames > 0) {
        // Ends each piece at the next check, so the maximum does not depend on the caller's block
        // size: at 48000 Hz with 4000 frames counted, 1000 new ones go in as 800 and 200.
        const int64_t n = std::min<int64_t>(frames, _checkEvery - _sinceCheck);
        ebur128_add_frames_float(St(_st), interleaved, size_t(n));
        interleaved += n * _channels;
        frames -= n;
        _sinceCheck += n;
        if (_sinceCheck >= _checkEvery) {
            _sinceCheck = 0;
            double m = NO_LEVEL;
            if (ebur128_loudness_momentary(St(_st), &m) == EBUR128_SUCCESS && std::isfinite(m))
                _momentaryMax = std::max(_momentaryMax, m);
        }
    }
}

double LoudnessMeter::IntegratedLufs() const {
    double out = NO_LEVEL;
    if (!_st || ebur128_loudness_global(St(_st), &out) != EBUR128_SUCCESS || !std::isfinite(out))
        return NO_LEVEL;
    return out;
}

double LoudnessMeter::TruePeakDb() const {
    if (!_st) return NO_LEVEL;
    double peak = 0.0;
    for (int c = 0; c < _channels; ++c) {
        double p = 0.0;
        if (ebur128_true_peak(St(_st), unsigned(c), &p) == EBUR128_SUCCESS) peak = std::max(peak, p);
    }
    // A linear peak of 0.5 gives about -6 dB; zero has no logarithm.
    return peak > 0.0 ? 20.0 * std::log10(peak) : NO_LEVEL;
}

}  // namespace pf
