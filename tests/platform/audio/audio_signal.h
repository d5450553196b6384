#pragma once
// Measuring rendered stereo sound in tests: RMS per channel, onsets, pitch by zero crossings.
// Buffers are interleaved stereo float frames.
#include <cmath>
#include <cstdint>
#include <vector>

namespace audio_test {

struct Stereo {
    std::vector<float> s;  // interleaved L R
    int64_t frames() const { return int64_t(s.size() / 2); }
    float at(int64_t f, int ch) const { return s[size_t(f) * 2 + size_t(ch)]; }
};

// RMS of one channel (0 left, 1 right, -1 both) over [from, to) frames.
inline double Rms(const Stereo& x, int64_t from, int64_t to, int ch = -1) {
    double sum = 0.0;
    int64_t n = 0;
    for (int64_t f = std::max<int64_t>(0, from); f < std::min(to, x.frames()); ++f)
        for (int c = 0; c < 2; ++c)
            if (ch < 0 || ch == c) {
                sum += double(x.at(f, c)) * x.at(f, c);
                ++n;
            }
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

inline float Peak(const Stereo& x) {
    float m = 0.f;
    for (float v : x.s) m = std::max(m, std::fabs(v));
    return m;
}

// The first frame at or after `from` whose magnitude exceeds `threshold`; -1 if none.
inline int64_t FirstAbove(const Stereo& x, float threshold, int64_t from = 0) {
    for (int64_t f = std::max<int64_t>(0, from); f < x.frames(); ++f)
        if (std::fabs(x.at(f, 0)) > threshold || std::fabs(x.at(f, 1)) > threshold) return f;
    return -1;
}

// Onsets: 10 ms windows whose RMS rises above `floor` and to more than `ratio` times the window
// before. Returns their start frames.
inline std::vector<int64_t> Onsets(const Stereo& x, int rate, double floor, double ratio = 2.0) {
    std::vector<int64_t> out;
    const int64_t w = rate / 100;
    double prev = 0.0;
    for (int64_t f = 0; f + w <= x.frames(); f += w) {
        const double r = Rms(x, f, f + w);
        if (r > floor && r > prev * ratio) out.push_back(f);
        prev = r;
    }
    return out;
}

// Frequency of the left channel over [from, to) by counting upward zero crossings.
inline double ZeroCrossHz(const Stereo& x, int64_t from, int64_t to, int rate, int ch = 0) {
    int crossings = 0;
    int64_t first = -1, last = -1;
    for (int64_t f = std::max<int64_t>(1, from); f < std::min(to, x.frames()); ++f) {
        if (x.at(f - 1, ch) < 0.f && x.at(f, ch) >= 0.f) {
            if (first < 0) first = f;
            last = f;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    return double(crossings - 1) * rate / double(last - first);
}

inline std::vector<float> Sine(double hz, double seconds, int rate, float amp = 0.5f) {
    std::vector<float> v(size_t(seconds * rate));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = amp * float(std::sin(6.283185307179586 * hz * double(i) / rate));
    return v;
}

}  // namespace audio_test
