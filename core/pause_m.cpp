/*
 * Tracks requester ids in a set and switches TimeM's pause factor as the set fills and empties.
 */
#include "core/pause_m.h"

#include "core/time_m.h"
#include "platform/scene/component.h"

namespace {
int IdOf(const pf::Component* c) {
    return c ? c->GetInstanceID() : 0;
}
}  // namespace

void PauseM::AddRequester(const pf::Component* c) {
    if (!c) return;
    s_cHash.insert(IdOf(c));
    TimeM::SetScalePause(0.f);
}

void PauseM::RemoveRequester(const pf::Component* c) {
    // The erase must precede the empty() test; removing an unknown requester returns early, so it
    // cannot restart time.
    if (!c || s_cHash.erase(IdOf(c)) == 0 || !s_cHash.empty()) return;
    TimeM::SetScalePause(1.f);
    HCallbackExtensions::NullSafe(s_setQualityCancelTimer, RESUME_QUALITY_CANCEL_SEC);
}

bool PauseM::IsRequested(const pf::Component* c) {
    return c && s_cHash.count(IdOf(c)) > 0;
}

void PauseM::ResetForTests() {
    s_cHash.clear();
    s_setQualityCancelTimer = {};
}
