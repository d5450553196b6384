#pragma once
// RingKey: keeps the fluid's rings in the key of their sound definition.
//
// A ring's note is a step of the definition's scale, extended over octaves (index 0 is the
// scale's lowest entry, index -1 the highest entry an octave down, and so on). Stronger motion
// rings lower by whole steps, never by a detuning factor. The rings of one gesture (those that
// start within WINDOW seconds of its first ring) sound its first note or one partner note a
// consonant interval away from it, so a single splash never makes a cluster. A gesture that
// starts while the last one is still within WINDOW starts on a note consonant with both of its
// notes, so rings that close together never rub, whichever gesture they belong to.
// Units: semitones relative to the clip's own note; seconds on any one clock. Main thread only.
#include <cstdint>
#include <optional>
#include <span>

class RingKey {
public:
    static constexpr double WINDOW = 0.1;
    // How close earlier rings must be for a new gesture to keep consonant with them: a little
    // more than the window, so rings just at its edge never rub either.
    static constexpr double NEAR = WINDOW * 1.25;

    // The note of the ring starting at `t`: scale step `drawn` (a random entry of the scale,
    // 0 … size-1) lowered by `stepsDown` steps. An empty scale gives 0.
    int Choose(double t, int drawn, int stepsDown, std::span<const int32_t> scale);

    // The octave-extended step `index` of a sorted scale.
    static int Note(std::span<const int32_t> scale, int index);
    // Unisons, octaves, thirds, fourths, fifths and sixths.
    static bool Consonant(int a, int b);

private:
    // The scale note nearest `target` (the lower on a tie), other than `a`, that is consonant with
    // every note of `with` (a among them); `a` when there is none within an octave.
    static int nearestConsonant(int target, int a, std::span<const int> with, std::span<const int32_t> scale);
    // The notes sounding within the window before `t`: this gesture's, and the last one's while
    // its last ring is that close.
    int heard(double t, int* out) const;

    double _start = -1e300;
    double _lastT = -1e300;
    int _drawn = 0;
    int _root = 0;
    std::optional<int> _partner;
    double _prevLast = -1e300;  // the last ring of the gesture before
    int _prevRoot = 0;
    std::optional<int> _prevPartner;
};
