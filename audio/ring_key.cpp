#include "audio/ring_key.h"

#include <cstdlib>

namespace {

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

int RingKey::partnerFor(int target, std::span<const int32_t> scale) const {
    // Steps within an octave either side of the target; the nearest consonant one wins, the lower
    // one on a tie (stronger motion rings lower).
    const int k = int(scale.size());
    const int around = _drawn;  // the root's step lies near the target's
    int best = _root;
    for (int i = around - 3 * k; i <= around + 2 * k; ++i) {
        const int n = Note(scale, i);
        if (n == _root || !Consonant(n, _root) || std::abs(n - target) > 12) continue;
        if (best == _root || std::abs(n - target) < std::abs(best - target)) best = n;
    }
    return best;
}

int RingKey::Choose(double t, int drawn, int stepsDown, std::span<const int32_t> scale) {
    if (scale.empty()) return 0;
    if (!(t - _start <= WINDOW) || t < _start) {
        _start = t;
        _drawn = drawn;
        _root = Note(scale, drawn - stepsDown);
        _partner.reset();
        return _root;
    }
    const int target = Note(scale, _drawn - stepsDown);
    if (target == _root) return _root;
    if (!_partner) {
        const int p = partnerFor(target, scale);
        if (p == _root) return _root;
        _partner = p;
    }
    return std::abs(target - *_partner) < std::abs(target - _root) ? *_partner : _root;
}
