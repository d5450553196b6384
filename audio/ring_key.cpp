/*
 * Turns a drawn scale step and a lowering into the semitone a ring sounds. Choose alone changes
 * the state: it opens a gesture or answers within the current one, checks its target against the
 * notes heard() gathers, and falls back on nearestConsonant when they clash. The remembered
 * gesture therefore depends on the order of calls.
 */
#include "audio/ring_key.h"

#include <cstdlib>

namespace {

// Rounds towards minus infinity, where C++ division truncates towards zero. With 5 entries, index
// -1 gives octave -1 and entry 4, the top one an octave down; truncation would give octave 0 and
// read scale[-1].
int FloorDiv(int a, int b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

}  // namespace

int RingKey::Note(std::span<const int32_t> scale, int index) {
    if (scale.empty()) return 0;
    const int k = int(scale.size());
    const int octave = FloorDiv(index, k);
    return int(scale[size_t(index - octave * k)]) + 12 * octave;
}

bool RingKey::Consonant(int a, int b) {
    switch (std::abs(a - b) % 12) {
        case 0:
        case 3:
        case 4:
        case 5:
        case 7:
        case 8:
        case 9:
            return true;
        default:
            return false;
    }
}

int RingKey::nearestConsonant(int target, int a, std::span<const int> with, std::span<const int32_t> scale) {
    const int k = int(scale.size());
    // Steps from an octave below the target to an octave above it.
    const int from = (target - 12 - scale[0]) * k / 12 - k, to = from + 4 * k;
    // `a` doubles as the mark for nothing found yet, which is why the loop skips it as a
    // candidate. The scan rises and replaces only on a strictly smaller distance, so the lower
    // note wins a tie.
    int best = a;
    for (int i = from; i <= to; ++i) {
        const int n = Note(scale, i);
        if (n == a || std::abs(n - target) > 12) continue;
        bool ok = true;
        for (int w : with) ok = ok && Consonant(n, w);
        if (ok && (best == a || std::abs(n - target) < std::abs(best - target))) best = n;
    }
    return best;
}

// `out` needs room for four notes. The current root is always written first, and Choose relies on
// that when it passes with[0] as the fallback.
int RingKey::heard(double t, int* out) const {
    int n = 0;
    out[n++] = _root;
    if (_partner) out[n++] = *_partner;
    if (t - _prevLast <= NEAR) {
        out[n++] = _prevRoot;
        if (_prevPartner) out[n++] = *_prevPartner;
    }
    return n;
}

int RingKey::Choose(double t, int drawn, int stepsDown, std::span<const int32_t> scale) {
    if (scale.empty()) return 0;
    int with[4];
    if (!(t - _start <= WINDOW)) {  // a ring asked for later but starting earlier still belongs
        const int target = Note(scale, drawn - stepsDown);
        // Must run before the _prev fields are overwritten below, since heard() still reads the
        // gesture before from them.
        int n = t - _lastT <= NEAR ? heard(t, with) : 0;
        bool fits = true;
        for (int i = 0; i < n; ++i) fits = fits && Consonant(target, with[i]);
        _prevLast = _lastT;
        _prevRoot = _root;
        _prevPartner = _partner;
        _root =
            fits ? target : nearestConsonant(target, with[0], std::span<const int>(with, size_t(n)), scale);
        _start = t;
        _drawn = drawn;
        _partner.reset();
        _lastT = std::max(_lastT, t);
        return _root;
    }
    _lastT = std::max(_lastT, t);
    // Uses the first ring's draw, not this call's, so within a gesture only the strength of the
    // motion moves the target.
    const int target = Note(scale, _drawn - stepsDown);
    if (target == _root) return _root;
    if (!_partner) {
        const int n = heard(t, with);
        const int p = nearestConsonant(target, _root, std::span<const int>(with, size_t(n)), scale);
        if (p == _root) return _root;
        _partner = p;
    }
    // A partner can be fixed and still not sound here. With scale 0 3 5 7 10, root 0 and target
    // -2, the partner becomes -5, but the root is nearer (2 against 3) and is returned.
    return std::abs(target - *_partner) < std::abs(target - _root) ? *_partner : _root;
}
