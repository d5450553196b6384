// slosh_sound_meter FILE [--from S] [--to S] [--window S]: measures a WAV the program wrote
// (--audio-out) and prints JSON: integrated loudness (LUFS, gated), true peak (dBTP), sample peak
// (dBFS) and the loudest momentary loudness of the stretch; with --window, one line per window as
// well, so a level change (a menu, a gesture) can be read off in time.
#include "platform/audio/audio_clip.h"
#include "platform/audio/loudness_meter.h"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::string Db(double v) {
    return std::isfinite(v) ? fmt::format("{:.2f}", v) : "null";
}

struct Figures {
    double lufs, truePeak, samplePeak, momentaryMax;
};

Figures Measure(const pf::AudioClip& c, int64_t from, int64_t to) {
    pf::LoudnessMeter m;
    m.Open(c.sampleRate, c.channels);
    from = std::clamp<int64_t>(from, 0, c.frames());
    to = std::clamp<int64_t>(to, from, c.frames());
    const float* s = c.samples.data() + from * c.channels;
    m.Add(s, to - from);
    float peak = 0.f;
    for (int64_t i = 0; i < (to - from) * c.channels; ++i) peak = std::max(peak, std::fabs(s[i]));
    return {m.IntegratedLufs(), m.TruePeakDb(), peak > 0.f ? 20.0 * std::log10(double(peak)) : -INFINITY,
            m.MomentaryMaxLufs()};
}

std::string Json(const Figures& f) {
    return fmt::format(R"("lufs":{},"true_peak_db":{},"sample_peak_db":{},"momentary_max_lufs":{})",
                       Db(f.lufs), Db(f.truePeak), Db(f.samplePeak), Db(f.momentaryMax));
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Measures the loudness and peaks of a WAV file"};
    std::string file;
    double from = 0.0, to = 1e9, window = 0.0;
    app.add_option("file", file, "WAV file")->required();
    app.add_option("--from", from, "start, seconds");
    app.add_option("--to", to, "end, seconds");
    app.add_option("--window", window, "also print one line per window of this many seconds");
    CLI11_PARSE(app, argc, argv);
    const pf::ClipPtr c = pf::AudioClips::Load(file);
    if (!c) {
        std::fprintf(stderr, "slosh_sound_meter: cannot read %s\n", file.c_str());
        return 1;
    }
    const auto at = [&](double s) { return int64_t(std::llround(std::max(0.0, s) * c->sampleRate)); };
    const double end = std::min(to, c->length());
    std::printf("{\"from\":%.3f,\"to\":%.3f,%s}\n", from, end, Json(Measure(*c, at(from), at(end))).c_str());
    if (window > 0.0)
        for (double t = from; t + 1e-9 < end; t += window)
            std::printf("{\"t\":%.3f,%s}\n", t,
                        Json(Measure(*c, at(t), at(std::min(end, t + window)))).c_str());
    return 0;
}
