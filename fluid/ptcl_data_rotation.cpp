#include "fluid/ptcl_data_rotation.h"

#include "fluid/fluid_hooks.h"
#include "screen/gyro_m.h"
#include "screen/sc_size_m.h"
#include "shaders/program_names.h"

#include <cmath>

void PtclDataRotation::loadProgram() {
    if (!m_CS.IsValid()) m_CS = pf::ComputeProgram(shaders::ROTATION_PROGRAM);
}

void PtclDataRotation::Rotate(GpuBufferPtr& bufPtcl, GpuBufferPtr& bufTemp) {
    RotateBy(ScSizeM::RotateDeg, bufPtcl, bufTemp);
}

void PtclDataRotation::RotateBy(int deg, GpuBufferPtr& bufPtcl, GpuBufferPtr& bufTemp) {
    if (!bufPtcl || !bufTemp || deg == 0) return;
    if (!m_CS.IsValid()) loadProgram();
    if (GyroM* g = GyroM::ST()) g->StopWhile(90);
    FluidHooks::EvtQualityCancel.Invoke(4.f);
    const float angle = float(deg) * 0.017453292f;
    m_CS.SetFloat("_Cos", std::cos(angle));
    m_CS.SetFloat("_Sin", std::sin(angle));
    m_CS.SetBuffer(0, "_BufPtcl", bufPtcl.get());
    m_CS.SetBuffer(0, "_BufPtclRW", bufTemp.get());
    if (m_CS.Dispatch(0, bufPtcl->count() / 256, 1, 1)) UsefullCS::SwapBuffer(bufPtcl, bufTemp);
}
