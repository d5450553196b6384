/*
 * Puts its own instance into HapticM's set of cancelers and takes it out again.
 */
#include "audio/haptic_gm_canceler.h"

#include "audio/haptic_m.h"

void HapticGmCanceler::OnShowed() {
    HapticM::AddCanceler(this);
}

void HapticGmCanceler::OnHided() {
    HapticM::RemCanceler(this);
}
