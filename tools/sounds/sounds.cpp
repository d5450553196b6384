// slosh_sounds OUT_DIR: writes every sound of the app as a WAV file, made from nothing but
// arithmetic, so the same build gives the same bytes:
//   se_rin_{glass,bell,chime,bowl}.wav  the fluid's ring: four struck materials on one note (C6), so
//                                       the definition's pitch scale keeps them all in one key;
//                                       each rings out until it is 60 dB down
//   ui_tick.wav                         a soft, short tick for buttons
//   bgm_calm.wav                        a 64 s pad and bass loop in C major whose tail runs into its
//                                       own beginning (a seamless loop), with a breath of air on top
//   bgm_note.wav                        one soft marimba note (C4) that the music plays melodies with
//                                       at run time, a fresh one on every pass of the loop
#include "audio/music_score.h"
#include "platform/audio/wav_writer.h"
#include "tools/sounds/synth.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace synth;

namespace {

bool Write(const std::string& path, const std::vector<float>& samples, int channels) {
    pf::WavWriter w;
    if (!w.Open(path, RATE, channels)) {
        std::fprintf(stderr, "slosh_sounds: cannot write %s\n", path.c_str());
        return false;
    }
    w.Write(samples.data(), int64_t(samples.size()) / channels);
    return true;
}

// C6: bright enough to read as glass, and the pitch scale and the fluid's pitch drop keep the
// rings between about G4 and E6.
constexpr float RIN_HZ = 1046.5f;

struct RinStyle {
    const char* name;
    Strike strike;
};

// Four materials, told apart first by the strike (a hard, bright tick for glass, a metal clank for
// the chime, a soft felt thump for the bowl) and then by their partials: glass with thin, high
// inharmonic modes and a shimmer, a bell with its hum an octave down and a major third, a chime
// bar's stretched 2.76 / 5.40 / 8.93 modes, a bowl's slow beating pairs. High partials die within a
// fraction of a second; the note itself rings on.
std::vector<RinStyle> RinStyles() {
    Strike glass{RIN_HZ,
                 0.0015f,
                 0.f,
                 1.4f,
                 {{1.f, 1.f, 1.0f},
                  {2.32f, 0.3f, 0.35f},
                  {4.25f, 0.14f, 0.12f},
                  {6.63f, 0.08f, 0.05f},
                  {9.37f, 0.05f, 0.025f}},
                 0.5f,
                 0.002f,
                 5000.f};
    Strike bell{RIN_HZ,
                0.002f,
                0.f,
                0.7f,
                {{0.5f, 0.3f, 1.2f},
                 {1.f, 1.f, 0.9f},
                 {1.26f, 0.3f, 0.6f},
                 {1.5f, 0.18f, 0.45f},
                 {2.f, 0.35f, 0.4f},
                 {2.66f, 0.12f, 0.15f},
                 {3.32f, 0.07f, 0.07f}},
                0.35f,
                0.003f,
                2500.f};
    Strike chime{RIN_HZ,
                 0.0015f,
                 0.f,
                 0.f,
                 {{1.f, 1.f, 0.8f}, {2.756f, 0.3f, 0.25f}, {5.404f, 0.14f, 0.08f}, {8.933f, 0.06f, 0.03f}},
                 0.45f,
                 0.0025f,
                 3500.f};
    Strike bowl{RIN_HZ,
                0.005f,
                0.f,
                0.9f,
                {{1.f, 1.f, 1.2f},
                 {1.0016f, 0.45f, 1.0f},
                 {2.71f, 0.2f, 0.5f},
                 {2.714f, 0.12f, 0.4f},
                 {4.95f, 0.06f, 0.12f}},
                0.15f,
                0.005f,
                800.f};
    return {{"glass", glass}, {"bell", bell}, {"chime", chime}, {"bowl", bowl}};
}

// One struck note on its own, as long as it rings (its length, or until 60 dB down), at `peak`.
std::vector<float> Struck(const Strike& s, float peak) {
    std::vector<float> out(size_t((s.length > 0.f ? s.length : TailSeconds(s)) * RATE), 0.f);
    AddStrike(out, 0, s, 1.f, false);
    Normalize(out, peak);
    return out;
}

std::vector<float> Tick() {
    return Struck(
        {1800.f, 0.0005f, 0.05f, 0.f, {{1.f, 1.f, 0.006f}, {2.1f, 0.3f, 0.003f}, {0.45f, 0.5f, 0.01f}}},
        0.5f);
}

// A soft mallet on a wooden bar (the bars' 1 : 4 : 10 tuning), warm and short, on another timbre
// and mostly below the rings, so the melody never sounds like the fluid ringing by itself.
std::vector<float> MusicNote() {
    Strike s{NoteHz(60), 0.004f, 0.f,  0.f, {{1.f, 1.f, 0.55f}, {4.f, 0.18f, 0.12f}, {9.98f, 0.05f, 0.03f}},
             0.12f,      0.004f, 600.f};
    std::vector<float> out(size_t(TailSeconds(s) * RATE), 0.f);
    AddStrike(out, 0, s, 1.f, false);
    Normalize(out, 0.8f);
    return out;
}

std::vector<float> Music() {
    using music::CHORD_SEC;
    const auto& chords = music::CHORDS;
    const int count = music::CHORD_COUNT;
    const float loopSec = CHORD_SEC * count;
    std::vector<float> mix(size_t(loopSec * RATE) * 2, 0.f);
    const float pans[4] = {-0.45f, -0.15f, 0.15f, 0.45f};
    for (int c = 0; c < count; ++c) {
        const float t0 = c * CHORD_SEC - 0.75f;  // the first chord's swell starts in the last one
        for (int v = 0; v < 4; ++v)
            AddPad(mix, {NoteHz(chords[c].voices[v]), t0, CHORD_SEC, 2.5f, 3.f, 0.05f, pans[v]}, true);
        // The bass an octave up from its written note: 87 to 165 Hz, which small speakers still carry.
        AddPad(mix, {NoteHz(chords[c].bass + 12), t0, CHORD_SEC, 1.5f, 3.f, 0.07f, 0.f}, true);
    }
    // Nothing under 60 Hz (a phone speaker cannot play it, and it would only take the limiter's
    // room), and a little air above 2 kHz.
    HighPass(mix, 2, 60.f, true);
    AddAir(mix, 3000.f, 0.04f, 20261223);
    // Headroom for the melody and the rings on top.
    Normalize(mix, 0.3f);
    return mix;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: slosh_sounds OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    for (const RinStyle& s : RinStyles())
        ok &= Write(dir + "/se_rin_" + s.name + ".wav", Struck(s.strike, 0.8f), 1);
    ok &= Write(dir + "/ui_tick.wav", Tick(), 1);
    ok &= Write(dir + "/bgm_calm.wav", Music(), 2);
    ok &= Write(dir + "/bgm_note.wav", MusicNote(), 1);
    return ok ? 0 : 1;
}
