#pragma once
// MusicMelody: improvises the music's melody over the pad loop, a fresh phrase for every chord of
// every pass (drawn from pf::Random, so a seeded run repeats it), so the music never comes back
// the same within a listening session the way a fixed loop does.
// A phrase: one chord in four rests; the others get 2-5 notes on a half-beat grid, a random walk
// over the pentatonic scale between C4 and C5 that starts on a chord tone and skips notes that
// would rub against the chord. Main thread only; Phrase writes into a caller's buffer.
#include <vector>

struct MelodyNote {
    float at = 0.f;  // seconds into the chord
    int midi = 60;
    float vel = 1.f;  // 0 … 1
};

class MusicMelody {
public:
    static constexpr int LOW = 60, HIGH = 72;

    // Replaces `out` with the phrase for chord `chord` (0 … music::CHORD_COUNT - 1).
    void Phrase(int chord, std::vector<MelodyNote>& out);

private:
    int _last = 64;  // the walk goes on from the previous phrase's last note
};
