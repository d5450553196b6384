#pragma once
// Small synthesis kit for the app's sounds: additive partials with exponential decays, written
// into buffers that can wrap around (a loop's tail continues at its start, which is what makes
// the music seamless). Deterministic: no clock, a seeded generator.
#include <cstdint>
#include <vector>

namespace synth {

constexpr int RATE = 48000;

struct Partial {
    float ratio;  // frequency relative to the note
    float amp;
    float decay;  // seconds for the partial to fall by 1/e
};

// A struck tone (bell, glass, chime): each partial decays on its own; `attack` seconds of raised
// cosine onset keep it from clicking. `detune` adds a second copy of the lowest partial that
// many Hz higher, whose slow beating gives glass its shimmer. The strike itself is a short burst
// of noise (`noise` of the partials' level, `noiseSec` long, brightened above `noiseHz`): the
// mallet or fingertip meeting the material, which tells glass from wood more than the ringing.
struct Strike {
    float freq = 440.f;
    float attack = 0.002f;
    float length = 1.5f;  // seconds written; 0: until every partial is 60 dB down
    float detune = 0.f;
    std::vector<Partial> partials;
    float noise = 0.f;
    float noiseSec = 0.003f;
    float noiseHz = 3000.f;
};

// Seconds until the slowest partial has fallen 60 dB.
float TailSeconds(const Strike& s);

// Mixes a tone into `out` (mono) starting at frame `start`; indices wrap when `wrap`.
void AddStrike(std::vector<float>& out, int64_t start, const Strike& s, float gain, bool wrap);

// A sustained pad note: a few soft harmonics, slow raised-cosine attack and release, a gentle
// vibrato; written into a stereo (interleaved) buffer with a pan.
struct PadNote {
    float freq = 220.f;
    float start = 0.f;     // seconds
    float duration = 8.f;  // until the release starts
    float attack = 2.f;
    float release = 3.f;
    float gain = 0.1f;
    float pan = 0.f;
};
void AddPad(std::vector<float>& stereo, const PadNote& n, bool wrap);

// Mixes a mono buffer into a stereo one with a constant-power pan.
void AddMonoToStereo(std::vector<float>& stereo, const std::vector<float>& mono, int64_t start, float gain,
                     float pan, bool wrap);

void Normalize(std::vector<float>& buf, float peak);

// Second-order Butterworth high-pass over an interleaved buffer. With `loop`, the buffer is a
// loop: the filter runs over it once to settle first, so its start continues its end seamlessly.
void HighPass(std::vector<float>& buf, int channels, float hz, bool loop);

// Quiet noise between `hz` and about four times that, its level breathing slowly, mixed into a stereo loop (wrapping): air.
void AddAir(std::vector<float>& stereo, float hz, float gain, uint32_t seed);
float NoteHz(int midi);

// xorshift; the same numbers everywhere.
class Rng {
public:
    explicit Rng(uint32_t seed) : _s(seed ? seed : 1u) {}
    uint32_t Next() {
        _s ^= _s << 13;
        _s ^= _s >> 17;
        _s ^= _s << 5;
        return _s;
    }
    float Unit() { return float(Next() >> 8) / float(1u << 24); }

private:
    uint32_t _s;
};

}  // namespace synth
