#pragma once
// The one way sound components fade things: in-out-sine on unscaled time (fades run while the
// game is paused), tagged with the owner's instance id so that killing the owner's tweens stops
// exactly these, and linked to the object whose value moves so that a destroyed target stops it
// quietly.
#include "platform/tween/tween.h"

inline pf::tw::Tween SoundFade(pf::tw::Tween t, int ownerId, int targetId) {
    return t.SetEase(pf::tw::Ease::InOutSine).SetUpdate(true).SetId(ownerId).SetLinkedObject(targetId);
}
