#pragma once
// AudioClip: decoded sample data, immutable once made. Clips are decoded once per file (libsndfile)
// and shared: the cache keeps every clip it decoded until Clear(), so the mixer thread may read a
// clip's samples without reference counting. Samples are float, interleaved, 1 or 2 channels, at
// the file's own rate (the mixer resamples). Bad files give nullptr, never a half clip.
// Each clip also carries a coarse envelope (the peak of every ENVELOPE_FRAMES frames), so the mixer
// can tell how loud a voice is at its current place without reading the samples.
// Main thread only (the cache); the samples themselves are read-only and safe to share.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pf {

struct AudioClip {
    static constexpr int ENVELOPE_FRAMES = 512;

    std::string name;
    int sampleRate = 48000;
    int channels = 1;
    std::vector<float> samples;   // frames × channels
    std::vector<float> envelope;  // peak magnitude per ENVELOPE_FRAMES frames (empty: unknown)
    float peak = 1.f;             // largest sample magnitude

    // Fills envelope and peak from the samples.
    void Measure();
    // The peak near `frame`; 1 when the envelope is unknown, 0 past the end.
    float LevelAt(int64_t frame) const {
        if (envelope.empty()) return 1.f;
        const int64_t i = frame / ENVELOPE_FRAMES;
        return i >= 0 && i < int64_t(envelope.size()) ? envelope[size_t(i)] : 0.f;
    }

    int64_t frames() const { return channels > 0 ? int64_t(samples.size()) / channels : 0; }
    double length() const { return sampleRate > 0 ? double(frames()) / sampleRate : 0.0; }
};

using ClipPtr = std::shared_ptr<const AudioClip>;

class AudioClips {
public:
    // Decodes the file at `path` the first time and returns the same clip afterwards; nullptr when
    // it cannot be read, has no frames, more than 2 channels or an absurd rate.
    static ClipPtr Load(const std::string& path);
    // A clip from samples already in memory (generated sounds, tests). Not cached.
    static ClipPtr FromSamples(std::string name, int sampleRate, int channels, std::vector<float> samples);
    static int CachedCount();
    static void Clear();
};

}  // namespace pf
