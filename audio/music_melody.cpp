/*
 * Builds one melody phrase for a chord: it picks time slots, then walks through the scale notes
 * from slot to slot. Only the last note carries over between calls, which joins the phrases into
 * one line.
 */
#include "audio/music_melody.h"

#include "audio/music_score.h"
#include "platform/scene/random.h"

#include <algorithm>

namespace {

constexpr int HALF_BEATS = int(music::CHORD_SEC * 2.f);

// The scale's notes in the melody's range, rising.
std::vector<int> Notes() {
    // Between 60 and 72 this gives 60, 62, 64, 67, 69 and 72.
    std::vector<int> out;
    for (int m = MusicMelody::LOW; m <= MusicMelody::HIGH; ++m)
        for (int pc : music::PENTA)
            if (m % 12 == pc) out.push_back(m);
    return out;
}

bool ChordTone(const music::Chord& c, int midi) {
    for (int v : c.voices)
        if (v % 12 == midi % 12) return true;
    return c.bass % 12 == midi % 12;
}

}  // namespace

void MusicMelody::Phrase(int chord, std::vector<MelodyNote>& out) {
    out.clear();
    const music::Chord& c = music::CHORDS[std::clamp(chord, 0, music::CHORD_COUNT - 1)];
    // A silent chord leaves _last alone, so the walk resumes where it stopped.
    if (pf::Random::Value() < 0.25f) return;
    static const std::vector<int> notes = Notes();
    const int count = pf::Random::Range(2, 6);
    // Distinct half-beats, rising; the first on or near the downbeat.
    bool taken[HALF_BEATS] = {};
    taken[pf::Random::Range(0, 3)] = true;
    // Draws may hit a slot already taken, so a phrase can have fewer notes than count.
    for (int n = 1; n < count; ++n) taken[pf::Random::Range(2, HALF_BEATS - 2)] = true;
    int at = int(std::lower_bound(notes.begin(), notes.end(), _last) - notes.begin());
    at = std::clamp(at, 0, int(notes.size()) - 1);
    bool first = true;
    for (int h = 0; h < HALF_BEATS; ++h) {
        if (!taken[h]) continue;
        // A step or a skip up or down, turned back at the edges of the range.
        int next = at + pf::Random::Range(-2, 3);
        // Mirrors the step at the edge: from index 0, a step of -2 lands on 2.
        if (next < 0 || next >= int(notes.size())) next = at - (next - at);
        next = std::clamp(next, 0, int(notes.size()) - 1);
        if (first) {
            // Start on the chord tone nearest the walk.
            for (int d = 0; d < int(notes.size()); ++d) {
                // The lower note is tried first and wins a tie.
                if (next - d >= 0 && ChordTone(c, notes[size_t(next - d)])) {
                    next -= d;
                    break;
                }
                if (next + d < int(notes.size()) && ChordTone(c, notes[size_t(next + d)])) {
                    next += d;
                    break;
                }
            }
        }
        // A skipped note does not move the walk. Over Em7, for example, C is skipped because it
        // lies a semitone above B. The first note is a chord tone and so passes.
        if (music::Clashes(c, notes[size_t(next)] % 12)) continue;
        at = next;
        out.push_back({float(h) * 0.5f, notes[size_t(at)], first ? 1.f : pf::Random::Range(0.55f, 0.9f)});
        first = false;
    }
    if (!out.empty()) _last = out.back().midi;
}
