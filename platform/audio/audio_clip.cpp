/*
 * Builds clips by two routes, decoding a file or adopting samples from memory. Both cut the data
 * to whole frames and run Measure before the clip is handed out as const. Only Load uses the
 * cache, which is keyed by the exact path string.
 */
#include "platform/audio/audio_clip.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace pf {

void AudioClip::Measure() {
    const int64_t n = frames();
    // Rounded up so that a last partial block gets its own entry: 1000 frames give 1511 / 512 = 2
    // entries.
    envelope.assign(size_t((n + ENVELOPE_FRAMES - 1) / ENVELOPE_FRAMES), 0.f);
    peak = 0.f;
    for (int64_t f = 0; f < n; ++f)
        for (int c = 0; c < channels; ++c) {
            const float v = std::fabs(samples[size_t(f * channels + c)]);
            float& e = envelope[size_t(f / ENVELOPE_FRAMES)];
            e = std::max(e, v);
            peak = std::max(peak, v);
        }
}

namespace {

std::unordered_map<std::string, ClipPtr>& Cache() {
    static std::unordered_map<std::string, ClipPtr> s_cache;
    return s_cache;
}

ClipPtr Decode(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return nullptr;
    ClipPtr out;
    // Checked before the buffer is sized from these header values.
    const bool sane = info.frames > 0 && info.frames < (int64_t(1) << 31) &&
                      (info.channels == 1 || info.channels == 2) && info.samplerate >= 8000 &&
                      info.samplerate <= 192000;
    if (sane) {
        auto clip = std::make_shared<AudioClip>();
        clip->sampleRate = info.samplerate;
        clip->channels = info.channels;
        clip->samples.resize(size_t(info.frames) * size_t(info.channels));
        const sf_count_t got = sf_readf_float(f, clip->samples.data(), info.frames);
        if (got > 0) {
            // The decoder may deliver fewer frames than the header announced; shrinking keeps
            // frames() and the envelope to what was really read.
            clip->samples.resize(size_t(got) * size_t(info.channels));
            const size_t slash = path.find_last_of('/');
            clip->name = slash == std::string::npos ? path : path.substr(slash + 1);
            clip->Measure();
            out = std::move(clip);
        }
    }
    sf_close(f);
    return out;
}

}  // namespace

ClipPtr AudioClips::Load(const std::string& path) {
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    ClipPtr clip = Decode(path);
    // A failure is not remembered, so the next Load of that path tries the file again.
    if (clip) cache.emplace(path, clip);
    return clip;
}

ClipPtr AudioClips::FromSamples(std::string name, int sampleRate, int channels, std::vector<float> samples) {
    if ((channels != 1 && channels != 2) || sampleRate <= 0 || samples.size() < size_t(channels))
        return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = sampleRate;
    clip->channels = channels;
    // Drops a trailing partial frame: 5 stereo samples become 5 / 2 * 2 = 4, which is two frames.
    samples.resize(samples.size() / size_t(channels) * size_t(channels));
    clip->samples = std::move(samples);
    clip->Measure();
    return clip;
}

int AudioClips::CachedCount() {
    return int(Cache().size());
}

void AudioClips::Clear() {
    Cache().clear();
}

}  // namespace pf
