/*
 * Turns and rescales the particles in one dispatch from bufPtcl into bufTemp, then swaps the two.
 * Rotate and FitIntoNewBox take the boxes from ScSizeM, so its old and new half sizes must be set
 * first; both go through RotateBy.
 */
#include "fluid/ptcl_data_rotation.h"

#include "fluid/fluid_hooks.h"
#include "screen/gyro_m.h"
#include "screen/sc_size_m.h"
#include "shaders/program_names.h"

#include <algorithm>
#include <cmath>

void PtclDataRotation::loadProgram() {
    if (!m_CS.IsValid()) m_CS = pf::ComputeProgram(shaders::ROTATION_PROGRAM);
}

// A quarter turn exchanges the old box's sides before the ratios are taken. From (5, 10) to (10.5,
// 5) at 90 degrees the turned box is (10, 5) and the scale (1.05, 1). Adding 180 makes -90 count
// as a quarter turn too.
pf::Vec2 PtclDataRotation::FitScale(pf::Vec2 from, pf::Vec2 to, int deg) {
    const bool quarter = ((deg % 180) + 180) % 180 == 90;
    const pf::Vec2 turned = quarter ? pf::Vec2(from.y, from.x) : from;
    auto axis = [](float a, float b) {
        const float r = b / a;
        // A zero side gives a zero, infinite or NaN ratio; that axis then stays unscaled.
        return std::isfinite(r) && r > 0.f ? r : 1.f;
    };
    return {axis(turned.x, to.x), axis(turned.y, to.y)};
}

void PtclDataRotation::Rotate(GpuBufferPtr& bufPtcl, GpuBufferPtr& bufTemp) {
    if (ScSizeM::RotateDeg == 0) return;
    RotateBy(ScSizeM::RotateDeg, bufPtcl, bufTemp,
             FitScale(ScSizeM::PreSimAreaHalf, ScSizeM::SimAreaHalf, ScSizeM::RotateDeg));
}

void PtclDataRotation::FitIntoNewBox(GpuBufferPtr& bufPtcl, GpuBufferPtr& bufTemp) {
    RotateBy(0, bufPtcl, bufTemp, FitScale(ScSizeM::PreSimAreaHalf, ScSizeM::SimAreaHalf, 0));
}

void PtclDataRotation::RotateBy(int deg, GpuBufferPtr& bufPtcl, GpuBufferPtr& bufTemp, pf::Vec2 fit) {
    if (!bufPtcl || !bufTemp || (deg == 0 && fit == pf::Vec2(1.f))) return;
    if (!m_CS.IsValid()) loadProgram();
    if (deg != 0) {
        if (GyroM* g = GyroM::ST()) g->StopWhile(90);
        FluidHooks::EvtQualityCancel.Invoke(4.f);
    }
    // Quarter and half turns are exact, so that a turn and the turn back restore every position.
    float c = 1.f, sn = 0.f;
    // Negative angles wrap first: -90 becomes 270, a clockwise quarter turn.
    switch (((deg % 360) + 360) % 360) {
        case 0:
            break;
        case 90:
            c = 0.f;
            sn = 1.f;
            break;
        case 180:
            c = -1.f;
            sn = 0.f;
            break;
        case 270:
            c = 0.f;
            sn = -1.f;
            break;
        default: {
            const float angle = float(deg) * 0.017453292f;
            c = std::cos(angle);
            sn = std::sin(angle);
        }
    }
    m_CS.SetFloat("_Cos", c);
    m_CS.SetFloat("_Sin", sn);
    m_CS.SetVector("_Scale", pf::Vec4(fit.x, fit.y, 0.f, 0.f));
    m_CS.SetBuffer(0, "_BufPtcl", bufPtcl.get());
    m_CS.SetBuffer(0, "_BufPtclRW", bufTemp.get());
    // Swapping only after a successful dispatch keeps the old particles current on failure.
    if (m_CS.Dispatch(0, bufPtcl->count() / 256, 1, 1)) UsefullCS::SwapBuffer(bufPtcl, bufTemp);
}
