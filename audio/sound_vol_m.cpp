/*
 * Multiplies two scales, each limited to 0..1 with non-finite input taken as 1, into one master
 * level.
 */
#include "audio/sound_vol_m.h"

#include "audio/sound_mixer.h"

#include <algorithm>
#include <cmath>

namespace {

float Unit(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 1.f;
}

}  // namespace

void SoundVolM::SetVolAD(float v) {
    _scaleAD = Unit(v);
    setScale();
}

void SoundVolM::SetVolMenu(float v) {
    _scalePause = Unit(v);
    setScale();
}

void SoundVolM::setScale() {
    const float a = _scaleAD * _scalePause;
    if (a == _cur) return;
    _cur = a;
    // A product of 0.5 gives -40 dB, 1 gives 0 dB.
    SoundMixer::Build().mixer->SetFloat("VolByScript", -80.f + 80.f * a);
}
