#pragma once
// The music's harmony, shared by the build tool that synthesises the pad loop and by the melody
// that the app improvises over it at run time: eight chords of CHORD_SEC seconds in C major (MIDI
// note numbers), and the pentatonic scale the melody and the rings are drawn from.
namespace music {

constexpr float CHORD_SEC = 8.f;
constexpr int CHORD_COUNT = 8;

struct Chord {
    int bass;
    int voices[4];
};

constexpr Chord CHORDS[CHORD_COUNT] = {
    {36, {55, 59, 62, 64}},  // Cmaj9
    {33, {57, 60, 64, 67}},  // Am7
    {29, {53, 57, 60, 64}},  // Fmaj7
    {31, {55, 60, 62, 64}},  // G6sus
    {40, {52, 55, 59, 62}},  // Em7
    {33, {57, 60, 64, 71}},  // Am9
    {38, {50, 57, 60, 64}},  // Dm9
    {31, {55, 60, 62, 67}},  // Gsus4
};

// C D E G A: pitch classes of the melody (the rings use the same notes around their own C).
constexpr int PENTA[5] = {0, 2, 4, 7, 9};

// True when pitch class `pc` would rub against the chord: a semitone above one of its notes
// without being one of them.
constexpr bool Clashes(const Chord& c, int pc) {
    bool in = false, above = false;
    for (int i = -1; i < 4; ++i) {
        const int n = (i < 0 ? c.bass : c.voices[i]) % 12;
        in = in || n == pc;
        above = above || (n + 1) % 12 == pc;
    }
    return above && !in;
}

}  // namespace music
