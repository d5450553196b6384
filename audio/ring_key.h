#pragma once
// RingKey: keeps the fluid's rings in the key of their sound definition.
//
// A ring's note is a step of the definition's scale, extended over octaves (index 0 is the
// scale's lowest entry, index -1 the highest entry an octave down, and so on). Stronger motion
// rings lower by whole steps, never by a detuning factor. The rings of one gesture (those that
// start within WINDOW seconds of its first ring) sound its first note or one partner note a
// consonant interval away from it, so a single splash never makes a cluster.
// Units: semitones relative to the clip's own note; seconds on any one clock. Main thread only.
#include <cstdint>
#include <optional>
#include <span>

class RingKey {
public:
    static constexpr double WINDOW = 0.1;

    // The note of the ring starting at `t`: scale step `drawn` (a random entry of the scale,
    // 0 … size-1) lowered by `stepsDown` steps. An empty scale gives 0.
    int Choose(double t, int drawn, int stepsDown, std::span<const int32_t> scale);

    // The octave-extended step `index` of a sorted scale.
    static int Note(std::span<const int32_t> scale, int index);
    // Unisons, octaves, thirds, fourths, fifths and sixths.
    static bool Consonant(int a, int b);

private:
    int partnerFor(int target, std::span<const int32_t> scale) const;

    double _start = -1e300;
    int _drawn = 0;
    int _root = 0;
    std::optional<int> _partner;
};
