#include "fluid/fluid_sph.h"

#include "contents/content_m.h"
#include "core/frame_time_h.h"
#include "core/math_h.h"
#include "fluid/default_matcap.h"
#include "fluid/neighbor_search.h"
#include "fluid/ptcl_data.h"
#include "fluid/ptcl_data_rotation.h"
#include "fluid/ptcl_generator.h"
#include "fluid/ptcl_tch_ctrler.h"
#include "platform/scene/application.h"
#include "platform/scene/time.h"
#include "screen/ptcl_flow_val.h"
#include "screen/sc_size_m.h"
#include "shaders/program_names.h"

#include <chrono>
#include <cmath>
#include <span>

static_assert(CONT_MAX_MAT_CNT == CommonData::MAX_MAT_CNT,
              "contents and kernels agree on the material count");

namespace {

pf::Vec4 v4(pf::Vec2 v) {
    return {v.x, v.y, 0.f, 0.f};
}

// The solver program's parameter and buffer names, turned into ids once per process.
struct SolverIds {
    static int id(const char* name) { return pf::ComputeProgram::PropertyToID(name); }
    int ptclCnt = id("_PtclCnt"), timeDelta = id("_TimeDelta"), ptclEffectR = id("_PtclEffectR");
    int pressureStiffness = id("_PressureStiffness"), restDensity = id("_RestDensity"),
        viscosity = id("_Viscosity");
    int densityCoef = id("_DensityCoef"), gradPressureCoef = id("_GradPressureCoef");
    int lapViscosityCoef = id("_LapViscosityCoef"), wallStiffness = id("_WallStiffness");
    int simSpaceSzHalf = id("_SimSpaceSzHalf"), simAreaMaxHalf = id("_SimAreaMaxHalf"),
        gravity = id("_Gravity");
    int tchCnt = id("_TchCnt"), rotSpeed = id("_RotSpeed"), matcapTex = id("_MatcapTex");
    int matcapTexShift = id("_MatcapTexShift"), reflectionAdd = id("_ReflectionAdd");
    int reflectionTint = id("_ReflectionTint"), densityColor = id("_DensityColor");
    int bufPtcl = id("_BufPtcl"), bufPtclRW = id("_BufPtclRW"), bufDensity = id("_BufDensity");
    int bufDensityRW = id("_BufDensityRW"), bufPressure = id("_BufPressure"),
        bufPressureRW = id("_BufPressureRW");
    int bufForce = id("_BufForce"), bufForceRW = id("_BufForceRW"), bufTch = id("_BufTch");
    int bufForCPU = id("_BufForCPU_RW");
};

const SolverIds& Ids() {
    static const SolverIds ids;
    return ids;
}

int validCount(EnumParticleCnt e) {
    switch (e) {
        case EnumParticleCnt::NUM_4K:
        case EnumParticleCnt::NUM_8K:
        case EnumParticleCnt::NUM_16K:
        case EnumParticleCnt::NUM_32K:
            return int(e);
    }
    return int(EnumParticleCnt::NUM_8K);
}

}  // namespace

void FluidSPH::loadProgram() {
    if (m_FluidCS.IsValid() && _kDensity >= 0) return;
    if (!m_FluidCS.IsValid()) m_FluidCS = pf::ComputeProgram(shaders::FLUID_PROGRAM);
    _kDensity = m_FluidCS.FindKernel(shaders::DENSITY_KERNEL);
    _kForce = m_FluidCS.FindKernel(shaders::FORCE_KERNEL);
    _kIntegrate = m_FluidCS.FindKernel(shaders::INTEGRATE_KERNEL);
    _kIntegrateColor = m_FluidCS.FindKernel(shaders::INTEGRATE_WITH_COLOR_KERNEL);
}

void FluidSPH::Enabled_Ston() {
    ScSizeM::AddEventSizeChanged2(HCallback<>(this, &FluidSPH::OnScrnSizeChanged));
}

void FluidSPH::OnDisable() {
    releaseAllBufs();
    ScSizeM::RemEventSizeChanged2(HCallback<>(this, &FluidSPH::OnScrnSizeChanged));
}

void FluidSPH::OnScrnSizeChanged() {
    ResetBuffers();
}

void FluidSPH::releaseAllBufs() {
    UsefullCS::ReleaseBuf(_bufPtcl);
    UsefullCS::ReleaseBuf(_bufPtclTemp);
    UsefullCS::ReleaseBuf(_bufDensity);
    UsefullCS::ReleaseBuf(_bufPressure);
    UsefullCS::ReleaseBuf(_bufForce);
    UsefullCS::ReleaseBuf(_bufForCPU);
    UsefullCS::ReleaseBuf(_bufNoTch);
}

void FluidSPH::ResetBuffers() {
    const int n = validCount(m_PtclCntEnum);
    _ptclCnt = n;
    if (NeighborSearch* ns = m_NeiborSearch.Get()) ns->ResetBuffers(n);

    bool recreated = false;
    if (!_bufPtcl || _bufPtcl->count() != n) {
        releaseAllBufs();
        _bufPtcl = UsefullCS::MakeBuf(n, int(sizeof(PtclDataStruct)));
        _bufPtclTemp = UsefullCS::MakeBuf(n, int(sizeof(PtclDataStruct)));
        _bufDensity = UsefullCS::MakeBuf(n, 4);
        _bufPressure = UsefullCS::MakeBuf(n, 4);
        _bufForce = UsefullCS::MakeBuf(n, 8);
        _bufForCPU = UsefullCS::MakeBuf(n, 4);
        ++_bufferGeneration;
        recreated = true;
    }

    const bool same = MathH::EqAlmost(ScSizeM::SimAreaHalf, ScSizeM::PreSimAreaHalf, 2.0f);
    const bool swapped = MathH::EqAlmost(ScSizeM::SimAreaHalf, MathH::swapXY(ScSizeM::PreSimAreaHalf), 2.0f);
    if (recreated) {
        _lastDecision = ResetDecision::Generated;
        PtclGenerator::GeneratePtcl();
    } else if (ScSizeM::IsRotated && (same || swapped)) {
        _lastDecision = ResetDecision::Rotated;
        if (PtclDataRotation* rot = PtclDataRotation::ST()) rot->Rotate(_bufPtcl, _bufPtclTemp);
    } else if (same) {
        _lastDecision = ResetDecision::Kept;
        if (PtclDataRotation* rot = PtclDataRotation::ST()) rot->FitIntoNewBox(_bufPtcl, _bufPtclTemp);
    } else {
        _lastDecision = ResetDecision::Generated;
        PtclGenerator::GeneratePtcl();
    }
}

FluidSPH::StepPlan FluidSPH::PlanFrame(float dt) const {
    if (!std::isfinite(dt) || dt < 0.f) dt = 0.f;
    StepPlan p;
    const int base = std::max(1, m_Iterations);
    p.iterations = dt >= 0.025f ? base * 2 : base;
    p.deltaTime = std::min(MAX_SUB_STEP, dt / float(p.iterations) * DELTA_TIME_COEF);
    return p;
}

float FluidSPH::ImpulseScale(const StepPlan& plan) {
    const float simTime = plan.deltaTime * float(plan.iterations);
    if (!(simTime > 0.f)) return 1.f;  // nothing moves in such a frame anyway
    return FrameTimeH::Ratio(DELTA_TIME_COEF * FrameTimeH::REF_FRAME_TIME, simTime);
}

pf::Vec2 FluidSPH::frameFlow() const {
    PtclFlowVal* flow = PtclFlowVal::ST();
    pf::Vec2 f = flow ? flow->FlowValue() : pf::Vec2(0.f);
    if (!std::isfinite(f.x) || !std::isfinite(f.y)) return pf::Vec2(0.f);
    const float len = std::sqrt(f.x * f.x + f.y * f.y);
    if (len > MAX_FLOW) f *= MAX_FLOW / len;
    return f;
}

// pi in single precision; the denominators below are the single-precision values of pi h^8,
// pi h^5 and 3 pi h^5 for h = 0.6.
float FluidSPH::DensityCoef() const {
    return 4.f * m_PtclMass / 0.052766714f;
}
float FluidSPH::GradPressureCoef() const {
    return -30.f * m_PtclMass / 0.24429031f;
}
float FluidSPH::LapViscosityCoef() const {
    return 20.f * m_PtclMass / 0.73287094f;
}

bool FluidSPH::steppedThisFrame() const {
    return _steppedFrame >= 0 && _steppedFrame == pf::Time::frameCount();
}

void FluidSPH::LateUpdate() {
    Step(pf::Time::deltaTime(), pf::Time::timeScale(), pf::Application::WillCurrentFrameRender());
}

void FluidSPH::Step(float dt, float timeScale, bool willRender) {
    if (!(timeScale >= 0.1f)) return;
    if (!_bufPtcl || !_bufPtcl->IsValid()) return;
    loadProgram();
    NeighborSearch* ns = m_NeiborSearch.Get();
    if (!ns || ns->ptclCnt() != _ptclCnt || !ns->bufGrid()) return;
    const auto t0 = std::chrono::steady_clock::now();

    const StepPlan plan = PlanFrame(dt);
    _deltaTime = plan.deltaTime;
    _lastIterations = plan.iterations;
    _densityCoef = DensityCoef();
    _gradPressureCoef = GradPressureCoef();
    _lapViscosityCoef = LapViscosityCoef();

    const SolverIds& ids = Ids();
    pf::ComputeProgram& cs = m_FluidCS;
    cs.SetInt(ids.ptclCnt, _ptclCnt);
    cs.SetFloat(ids.timeDelta, _deltaTime);
    cs.SetFloat(ids.ptclEffectR, PTCL_EFFECT_R);
    cs.SetFloat(ids.pressureStiffness, m_PressureStiffness);
    cs.SetFloat(ids.restDensity, m_RestDensity);
    cs.SetFloat(ids.viscosity, m_Viscosity);
    cs.SetFloat(ids.densityCoef, _densityCoef);
    cs.SetFloat(ids.gradPressureCoef, _gradPressureCoef);
    cs.SetFloat(ids.lapViscosityCoef, _lapViscosityCoef);
    cs.SetFloat(ids.wallStiffness, m_WallStiffness);
    cs.SetVector(ids.simSpaceSzHalf, v4(ScSizeM::SimAreaHalf));
    cs.SetVector(ids.simAreaMaxHalf, v4(ScSizeM::MaxSimAreaHalf));
    const float impulseScale = ImpulseScale(plan);
    cs.SetVector(ids.gravity, v4(frameFlow() * impulseScale));
    setContentParams();
    // The count is read before the upload empties it; without a touch buffer the kernels get an
    // empty one and a count of 0, so they never read records that are not there.
    PtclTchCtrler* tch = PtclTchCtrler::ST();
    int tchCnt = tch ? tch->TchDataCnt() : 0;
    _tchBuf = tch ? tch->GetTchBuffer(impulseScale) : nullptr;
    if (!_tchBuf) {
        if (!_bufNoTch) _bufNoTch = UsefullCS::MakeBuf(1, int(sizeof(PtclTchDataStruct)));
        _tchBuf = _bufNoTch.get();
        tchCnt = 0;
    }
    cs.SetInt(ids.tchCnt, tchCnt);
    ns->SetNSGridConstant(cs);

    _lastColorSubSteps = 0;
    for (int i = 0; i < plan.iterations; ++i) RunFluidSolver(i == plan.iterations - 1, willRender);

    _steppedFrame = pf::Time::frameCount();
    _lastStepMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    EvtMakeSE.Invoke(*_bufForCPU);
}

void FluidSPH::setContentParams() {
    const SolverIds& ids = Ids();
    ContentM* cm = ContentM::ST();
    ContSetting* s = cm ? cm->Selected() : nullptr;
    if (!s) {
        m_FluidCS.SetTexture(_kIntegrateColor, ids.matcapTex, DefaultMatcap());
        m_FluidCS.SetFloat(ids.rotSpeed, 0.5f);
        return;
    }
    m_FluidCS.SetTexture(_kIntegrateColor, ids.matcapTex, ResolveMatcap(s->m_PtclTex));
    m_FluidCS.SetFloat(ids.rotSpeed, s->m_RotSpeed * 0.5f);
    m_FluidCS.SetVectorArray(ids.matcapTexShift, s->TexShiftAry);
    m_FluidCS.SetVectorArray(ids.reflectionAdd, s->ReflectionAddAry);
    m_FluidCS.SetVectorArray(ids.reflectionTint, s->ReflectionTintAry);
    m_FluidCS.SetVectorArray(ids.densityColor, s->DensityColorAry);
}

void FluidSPH::dispatch(int kernel) {
    if (!m_FluidCS.Dispatch(kernel, _ptclCnt / THREAD_SIZE_FLUID_SPH, 1, 1)) ++_dispatchErrors;
}

void FluidSPH::RunFluidSolver(bool isLast, bool willRender) {
    const SolverIds& ids = Ids();
    NeighborSearch* ns = m_NeiborSearch.Get();
    ns->GridSort(_bufPtcl, _bufPtclTemp);

    ns->SetNSGridBuffer(m_FluidCS, _kDensity);
    m_FluidCS.SetBuffer(_kDensity, ids.bufPtclRW, _bufPtcl.get());
    m_FluidCS.SetBuffer(_kDensity, ids.bufDensityRW, _bufDensity.get());
    m_FluidCS.SetBuffer(_kDensity, ids.bufPressureRW, _bufPressure.get());
    dispatch(_kDensity);

    ns->SetNSGridBuffer(m_FluidCS, _kForce);
    m_FluidCS.SetBuffer(_kForce, ids.bufPtcl, _bufPtcl.get());
    m_FluidCS.SetBuffer(_kForce, ids.bufDensity, _bufDensity.get());
    m_FluidCS.SetBuffer(_kForce, ids.bufPressure, _bufPressure.get());
    m_FluidCS.SetBuffer(_kForce, ids.bufForceRW, _bufForce.get());
    dispatch(_kForce);

    const bool color = isLast && willRender;
    const int k = color ? _kIntegrateColor : _kIntegrate;
    if (color) ++_lastColorSubSteps;
    m_FluidCS.SetBuffer(k, ids.bufPtcl, _bufPtcl.get());
    m_FluidCS.SetBuffer(k, ids.bufDensity, _bufDensity.get());
    m_FluidCS.SetBuffer(k, ids.bufForce, _bufForce.get());
    m_FluidCS.SetBuffer(k, ids.bufPtclRW, _bufPtclTemp.get());
    m_FluidCS.SetBuffer(k, ids.bufTch, _tchBuf);
    m_FluidCS.SetBuffer(k, ids.bufForCPU, _bufForCPU.get());
    dispatch(k);

    UsefullCS::SwapBuffer(_bufPtcl, _bufPtclTemp);
}
