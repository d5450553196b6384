/*
 * Scales the accelerometer change into the fluid's push, and serves the strength to the slider
 * from the preferences data, or from the static fallback when that is absent.
 */
#include "screen/ptcl_flow_val.h"

#include "data/prefs_m.h"
#include "screen/gyro_m.h"

#include <cmath>

namespace {

float tilt() {
    PrefsM* p = PrefsM::ST();
    const float t = (p && p->Dat) ? p->Dat->Tilt : PtclFlowVal::s_fallbackTilt;
    // NaN or infinity reads as 0, so it cannot reach the solver.
    return std::isfinite(t) ? t : 0.f;
}

}  // namespace

pf::Vec2 PtclFlowVal::FlowValue() const {
    GyroM* g = GyroM::ST();
    if (!g) return pf::Vec2(0.f);
    const float k = 1000.f * tilt();
    return {g->AccelDiff.x * k, g->AccelDiff.y * k};
}

float PtclFlowVal::GetSliderVal(int32_t) { return tilt(); }

void PtclFlowVal::SetSliderVal(int32_t, float v) {
    if (PrefsM* p = PrefsM::ST(); p && p->Dat) p->Dat->Tilt = v;
    else s_fallbackTilt = v;
}

bool PtclFlowVal::SholdShowSlider(int32_t) {
    GyroM* g = GyroM::ST();
    return g && g->SupprtAccel;
}
