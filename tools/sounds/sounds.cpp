// slosh_sounds OUT_DIR: writes every sound of the app as a WAV file, made from nothing but
// arithmetic, so the same build gives the same bytes:
//   se_rin_{glass,bell,chime,bowl}.wav  the fluid's ring: four struck timbres on one note, so the
//                                       definition's pitch scale keeps them all in one key
//   ui_tick.wav                         a soft, short tick for buttons
//   bgm_calm.wav                        a 64 s pad, bass and bell loop in C major whose tail runs
//                                       into its own beginning (a seamless loop)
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

std::vector<RinStyle> RinStyles() {
    return {
        {"glass",
         {RIN_HZ,
          0.003f,
          3.0f,
          1.3f,
          {{1.f, 1.f, 0.9f}, {2.32f, 0.35f, 0.4f}, {4.25f, 0.15f, 0.2f}, {6.63f, 0.06f, 0.1f}}}},
        {"bell",
         {RIN_HZ,
          0.003f,
          3.0f,
          0.8f,
          {{1.f, 1.f, 0.8f},
           {2.f, 0.3f, 0.6f},
           {2.76f, 0.25f, 0.35f},
           {5.4f, 0.1f, 0.18f},
           {8.93f, 0.04f, 0.08f}}}},
        {"chime",
         {RIN_HZ,
          0.003f,
          2.5f,
          0.f,
          {{1.f, 1.f, 0.7f}, {3.f, 0.2f, 0.3f}, {4.16f, 0.12f, 0.2f}, {5.43f, 0.05f, 0.12f}}}},
        {"bowl", {RIN_HZ, 0.004f, 3.5f, 2.1f, {{1.f, 1.f, 1.1f}, {2.71f, 0.2f, 0.5f}, {5.15f, 0.05f, 0.2f}}}},
    };
}

std::vector<float> Rin(const Strike& s) {
    std::vector<float> out(size_t(s.length * RATE), 0.f);
    AddStrike(out, 0, s, 1.f, false);
    Normalize(out, 0.8f);
    return out;
}

std::vector<float> Tick() {
    Strike s{1800.f, 0.0005f, 0.05f, 0.f, {{1.f, 1.f, 0.006f}, {2.1f, 0.3f, 0.003f}, {0.45f, 0.5f, 0.01f}}};
    std::vector<float> out(size_t(s.length * RATE), 0.f);
    AddStrike(out, 0, s, 1.f, false);
    Normalize(out, 0.5f);
    return out;
}

struct Chord {
    int bass;
    int voices[4];
};

std::vector<float> Music() {
    constexpr float CHORD_SEC = 8.f;
    const Chord chords[] = {
        {36, {55, 59, 62, 64}},  // Cmaj9
        {33, {57, 60, 64, 67}},  // Am7
        {29, {53, 57, 60, 64}},  // Fmaj7
        {31, {55, 60, 62, 64}},  // G6sus
        {40, {52, 55, 59, 62}},  // Em7
        {33, {57, 60, 64, 71}},  // Am9
        {38, {50, 57, 60, 64}},  // Dm9
        {31, {55, 60, 62, 67}},  // Gsus4
    };
    const int count = int(sizeof chords / sizeof chords[0]);
    const float loopSec = CHORD_SEC * count;
    std::vector<float> mix(size_t(loopSec * RATE) * 2, 0.f);
    const float pans[4] = {-0.45f, -0.15f, 0.15f, 0.45f};
    for (int c = 0; c < count; ++c) {
        const float t0 = c * CHORD_SEC - 0.75f;  // the first chord's swell starts in the last one
        for (int v = 0; v < 4; ++v)
            AddPad(mix, {NoteHz(chords[c].voices[v]), t0, CHORD_SEC, 2.5f, 3.f, 0.05f, pans[v]}, true);
        AddPad(mix, {NoteHz(chords[c].bass), t0, CHORD_SEC, 1.5f, 3.f, 0.08f, 0.f}, true);
    }
    // Sparse bell notes from the pentatonic scale above the pad, each with a few echoes that
    // wander from side to side.
    const int penta[] = {72, 74, 76, 79, 81, 84};
    Strike bell{0.f, 0.004f, 2.5f, 0.7f, {{1.f, 1.f, 1.2f}, {2.f, 0.25f, 0.7f}, {3.01f, 0.08f, 0.35f}}};
    Rng rng(20261223);
    for (int beat = 0; beat < int(loopSec); ++beat) {
        if (rng.Unit() > 0.3f) continue;
        bell.freq = NoteHz(penta[rng.Next() % 6]);
        std::vector<float> note(size_t(bell.length * RATE), 0.f);
        AddStrike(note, 0, bell, 1.f, false);
        const float pan = rng.Unit() * 1.2f - 0.6f;
        const int64_t at = int64_t((beat + (rng.Unit() < 0.3f ? 0.5f : 0.f)) * RATE);
        float gain = 0.1f;
        for (int echo = 0; echo < 4; ++echo) {
            AddMonoToStereo(mix, note, at + int64_t(echo * 0.75f * RATE), gain, echo % 2 ? -pan : pan, true);
            gain *= 0.4f;
        }
    }
    Normalize(mix, 0.6f);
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
    for (const RinStyle& s : RinStyles()) ok &= Write(dir + "/se_rin_" + s.name + ".wav", Rin(s.strike), 1);
    ok &= Write(dir + "/ui_tick.wav", Tick(), 1);
    ok &= Write(dir + "/bgm_calm.wav", Music(), 2);
    return ok ? 0 : 1;
}
