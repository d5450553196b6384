#pragma once
// LoudnessMeter: integrated loudness (EBU R128 / ITU-R BS.1770, gated) and true peak of a stereo
// float stream, measured by libebur128. Add the samples as they are made; ask at any time.
// Silence (or nothing measured) reads as -inf LUFS / -inf dBTP. Main thread only; it allocates
// when opened, never in Add.
#include <cstdint>

namespace pf {

class LoudnessMeter {
public:
    LoudnessMeter() = default;
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;
    ~LoudnessMeter() { Close(); }

    // False when the library refuses the format; the meter then measures nothing.
    bool Open(int sampleRate, int channels = 2);
    void Close();
    bool isOpen() const { return _st != nullptr; }

    void Add(const float* interleaved, int64_t frames);

    double IntegratedLufs() const;
    double TruePeakDb() const;  // the largest true peak of any channel, dB relative to full scale
    double MomentaryMaxLufs() const { return _momentaryMax; }  // loudest 400 ms window seen

private:
    void* _st = nullptr;  // the library's state (its type has no name to declare ahead)
    int _channels = 2;
    int64_t _sinceCheck = 0;
    int _checkEvery = 4800;
    double _momentaryMax = -1e300;
};

}  // namespace pf
