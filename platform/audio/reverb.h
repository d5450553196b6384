#pragma once
// Reverb: one small, soft room shared by everything that sends to it. A feedback delay network of
// four lines (30-53 ms, mixed through a Hadamard matrix, each line darkened by a one-pole low-pass
// so the tail loses its highs first), fed through two allpass diffusers and a short pre-delay.
// Mono in, stereo out (the lines are tapped with different signs, so the tail is wide).
//
// Every buffer is sized at construction: Process allocates nothing and takes no lock. Once its
// input has been silent for longer than the tail, it stops working until something arrives.
// Units: frames at the rate it was made for; decay as the time to fall 60 dB (seconds).
// One thread at a time (the mix core's render thread).
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pf {

class Reverb {
public:
    explicit Reverb(int sampleRate, float decaySec = 1.6f, float dampHz = 4500.f);

    // Adds the wet signal of `in` (mono, `frames` samples) to `out` (stereo interleaved).
    void Process(const float* in, float* out, int frames);
    void Clear();
    bool idle() const { return _idle; }

private:
    struct Line {
        std::vector<float> buf;
        size_t at = 0;
        float gain = 0.f;  // per pass, for the decay
        float lp = 0.f;    // the low-pass state
    };
    struct Allpass {
        std::vector<float> buf;
        size_t at = 0;
    };
    float diffuse(Allpass& a, float x) const;

    std::array<Line, 4> _lines;
    std::array<Allpass, 2> _diffusers;
    std::vector<float> _pre;
    size_t _preAt = 0;
    float _damp = 0.5f;
    int64_t _quietFrames = 0;
    int64_t _tailFrames = 0;
    bool _idle = true;
};

}  // namespace pf
