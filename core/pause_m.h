#pragma once
// PauseM: the set of parties that want the app paused (an advert on screen, for instance). While
// the set is not empty the pause factor of TimeM is 0. Requesters are kept by instance id, so a
// destroyed requester still counts until it is removed: each requester removes itself.
// When the last requester leaves, the draw-quality checks are held off for 4 s through
// s_setQualityCancelTimer, which the draw-quality manager installs (it lives above this layer).
// Static state only; main thread only.
#include "core/h_callback.h"

#include <unordered_set>

namespace pf {
class Component;
}

class PauseM {
public:
    static constexpr float RESUME_QUALITY_CANCEL_SEC = 4.f;

    // Adds c and sets the pause factor to 0 (also when c was already there).
    static void AddRequester(const pf::Component* c);
    // When c was there and was the last one: pause factor 1, then the quality cancel timer.
    static void RemoveRequester(const pf::Component* c);
    static bool IsRequested(const pf::Component* c);
    static int RequesterCount() { return static_cast<int>(s_cHash.size()); }

    // Called with a number of seconds; does nothing until the draw-quality manager sets it.
    static inline HCallback<float> s_setQualityCancelTimer;

    static void ResetForTests();

private:
    static inline std::unordered_set<int> s_cHash;  // instance ids
};
