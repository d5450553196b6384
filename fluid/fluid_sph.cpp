/*
 * Turns one engine frame into a run of solver sub-steps. LateUpdate calls Step, which plans the
 * sub-steps from the frame time, gathers coefficients, tilt flow, touch records and material
 * settings into the stepper, runs the sub-steps through the neighbour grid's sorter and ends by
 * raising EvtMakeSE. Step does nothing until ResetBuffers has given the stepper and the neighbour
 * grid buffers for the same particle count. CapFlow keeps its allowance in _flowWindow and
 * _flowUsed from frame to frame, so it has to run once per stepped frame.
 */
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
#include "fluid/sph_model.h"
#include "platform/compute/compute_device.h"
#include "platform/scene/application.h"
#include "platform/scene/time.h"
#include "screen/ptcl_flow_val.h"
#include "screen/sc_size_m.h"
#include "shaders/program_names.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <span>

static_assert(CONT_MAX_MAT_CNT == CommonData::MAX_MAT_CNT,
              "contents and kernels agree on the material count");

namespace {

// A value outside the four listed counts falls back to 8192, so the buffers and the grid sort get
// a count they can handle whatever integer the setting holds.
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
    // Step calls this every frame, so the usual case leaves at once. A program that was assigned
    // beforehand is kept; only an invalid one is replaced.
    if (m_FluidCS.IsValid() && _stepper.IsBound()) return;
    if (!m_FluidCS.IsValid()) m_FluidCS = pf::ComputeProgram(shaders::FLUID_PROGRAM);
    _stepper.Bind(m_FluidCS);
}

// Subscribing makes no buffers: until ResetBuffers runs, through this event or a direct call, Step
// returns early.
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
    _stepper.Release();
    UsefullCS::ReleaseBuf(_bufNoTch);
}

void FluidSPH::ResetBuffers() {
    const int n = validCount(m_PtclCntEnum);
    _ptclCnt = n;
    // The grid gets the same count as the stepper below; Step compares the two and skips the frame
    // when they differ.
    if (NeighborSearch* ns = m_NeiborSearch.Get()) ns->ResetBuffers(n);

    const bool recreated = _stepper.Reset(n);
    if (recreated) ++_bufferGeneration;
    GpuBufferPtr& ptcl = _stepper.ptclSlot();
    GpuBufferPtr& temp = _stepper.ptclTempSlot();

    // With a half box going from (10, 20) to (19, 11), same is false but swapped is true, because
    // the transpose (20, 10) is within 2 units on both axes.
    const bool same = MathH::EqAlmost(ScSizeM::SimAreaHalf, ScSizeM::PreSimAreaHalf, 2.0f);
    const bool swapped = MathH::EqAlmost(ScSizeM::SimAreaHalf, MathH::swapXY(ScSizeM::PreSimAreaHalf), 2.0f);
    // Tested first because new buffers hold no earlier particles that could be turned or kept,
    // however well the boxes match.
    if (recreated) {
        _lastDecision = ResetDecision::Generated;
        PtclGenerator::GeneratePtcl();
    } else if (ScSizeM::IsRotated && (same || swapped)) {
        _lastDecision = ResetDecision::Rotated;
        if (PtclDataRotation* rot = PtclDataRotation::ST()) rot->Rotate(ptcl, temp);
    } else if (same) {
        _lastDecision = ResetDecision::Kept;
        if (PtclDataRotation* rot = PtclDataRotation::ST()) rot->FitIntoNewBox(ptcl, temp);
    } else {
        // The existing buffers are filled afresh here, so _bufferGeneration does not advance.
        _lastDecision = ResetDecision::Generated;
        PtclGenerator::GeneratePtcl();
    }
}

FluidSPH::StepPlan FluidSPH::PlanFrame(float dt) const {
    return SphStepper::PlanFrame(dt, m_Iterations, StableSubStep());
}

float FluidSPH::StableSubStep() const {
    const pf::Vec2 half = ScSizeM::SimAreaHalf;
    // The box is stored as half extents, so its full area is 2x times 2y.
    const float area = 4.f * half.x * half.y;
    // Before the first ResetBuffers the count is still 0; the count it would choose stands in, so
    // a plan can be asked for early.
    const int n = _ptclCnt > 0 ? _ptclCnt : validCount(m_PtclCntEnum);
    return SphModel::StableSubStep(m_PressureStiffness, m_RestDensity, m_PtclMass, n, area, PTCL_EFFECT_R);
}

// Scales the vector down without turning it. Example at 120 frames a second with two flows of
// length 400: the first passes whole and leaves 100 of the 500, the second closes the 60th and is
// cut to 100, and the next window starts with nothing used.
pf::Vec2 FluidSPH::CapFlow(pf::Vec2 f, float dt) {
    // Time is cut into 60ths, as 60 frames a second cut it: the frames that fall into one share
    // its MAX_FLOW (at 120 frames a second, two frames); a frame of a 60th or longer gets MAX_FLOW
    // for each 60th it lasted.
    const float frames = FrameTimeH::RefFrames(dt);
    const float len = std::sqrt(f.x * f.x + f.y * f.y);
    float room = MAX_FLOW * frames;
    if (frames >= 1.f) {
        // A long frame has its own allowance, 1000 at 30 frames a second, and leaves a fresh
        // window for the short frame that may follow.
        _flowWindow = _flowUsed = 0.f;
        if (len > room) f *= room / len;
        return f;
    }
    // A frame that ends past the current 60th also gets the next one's share for its part in it.
    const float left = std::max(0.f, MAX_FLOW - _flowUsed), rest = 1.f - _flowWindow;
    // The tolerance lets frame fractions that add up to just under 1 through rounding still close
    // the window. The frame may then be slightly shorter than the rest, hence the max with 0
    // below.
    const bool crosses = frames >= rest - 1.0e-4f;
    const float over = crosses ? std::max(0.f, frames - rest) : 0.f;
    room = left + MAX_FLOW * over;
    const float pass = std::min(len, room);
    if (len > room) f *= room / len;
    if (crosses) {
        _flowWindow = over;
        // Flow is charged to the ending 60th first; only what went beyond its remaining share
        // counts against the new one.
        _flowUsed = std::max(0.f, pass - left);
    } else {
        _flowWindow += frames;
        _flowUsed += pass;
    }
    return f;
}

// At 30 frames a second the plan simulates 0.04 s against the reference 0.02 s, so the factor is
// 0.5: half the acceleration for twice the time gives the same push.
float FluidSPH::ImpulseScale(const StepPlan& plan) {
    const float simTime = plan.deltaTime * float(plan.iterations);
    if (!(simTime > 0.f)) return 1.f;  // nothing moves in such a frame anyway
    return FrameTimeH::Ratio(DELTA_TIME_COEF * FrameTimeH::REF_FRAME_TIME, simTime);
}

FluidSPH::TouchPlan FluidSPH::PlanTouches(const StepPlan& plan, float dt) {
    TouchPlan t;
    // Past this check there is at least one sub-step of positive length, which the division and
    // the clamp range below rely on.
    if (!(plan.deltaTime > 0.f) || plan.iterations <= 0) {
        t.frames = 0.f;  // nothing moves: the records wait for a frame that does
        t.subSteps = 0;
        return t;
    }
    const float refSim = DELTA_TIME_COEF * FrameTimeH::REF_FRAME_TIME;
    t.frames = FrameTimeH::RefFrames(dt);
    // Eight sub-steps of 0.005 s give 0.02 / 0.005 = 4 touch sub-steps and a push factor of 1.
    // Four of 0.0025 s would need 8, are clamped to 4, and the factor becomes 2 to make up for the
    // missing time.
    t.subSteps = std::clamp(int(std::lround(refSim / plan.deltaTime)), 1, plan.iterations);
    t.pushScale = FrameTimeH::Ratio(refSim, plan.deltaTime * float(t.subSteps));
    return t;
}

pf::Vec2 FluidSPH::frameFlow(float dt) {
    PtclFlowVal* flow = PtclFlowVal::ST();
    pf::Vec2 f = flow ? flow->FlowValue() : pf::Vec2(0.f);
    // A non-finite reading would reach the kernels as gravity and could linger in _flowUsed,
    // upsetting the cap for later frames.
    if (!std::isfinite(f.x) || !std::isfinite(f.y)) f = pf::Vec2(0.f);
    return CapFlow(f, dt);
}

float FluidSPH::DensityCoef() const {
    return SphStepper::DensityCoef(m_PtclMass);
}
float FluidSPH::GradPressureCoef() const {
    return SphStepper::GradPressureCoef(m_PtclMass);
}
float FluidSPH::LapViscosityCoef() const {
    return SphStepper::LapViscosityCoef(m_PtclMass);
}

bool FluidSPH::steppedThisFrame() const {
    // The stored frame starts at -1, so this is false until a first step has completed.
    return _steppedFrame >= 0 && _steppedFrame == pf::Time::frameCount();
}

void FluidSPH::LateUpdate() {
    Step(pf::Time::deltaTime(), pf::Time::timeScale(), pf::Application::WillCurrentFrameRender());
}

void FluidSPH::Step(float dt, float timeScale, bool willRender) {
    // Written as a negated comparison so that a NaN time scale also stops here. Any early return
    // leaves _steppedFrame alone and raises no sound event.
    if (!(timeScale >= MIN_TIME_SCALE)) return;
    if (!_stepper.HasBuffers() || !_stepper.bufPtcl()->IsValid()) return;
    loadProgram();
    NeighborSearch* ns = m_NeiborSearch.Get();
    // A count the grid cannot sort leaves it without buffers, which the last test catches.
    if (!ns || ns->ptclCnt() != _ptclCnt || !ns->bufGrid()) return;
    const auto t0 = std::chrono::steady_clock::now();

    const StepPlan plan = PlanFrame(dt);
    // This is the length of one sub-step, not of the frame.
    _deltaTime = plan.deltaTime;
    _lastIterations = plan.iterations;
    _densityCoef = DensityCoef();
    _gradPressureCoef = GradPressureCoef();
    _lapViscosityCoef = LapViscosityCoef();

    const float impulseScale = ImpulseScale(plan);
    SphFrame f;
    f.ptclCnt = _ptclCnt;
    f.timeDelta = _deltaTime;
    f.effectR = PTCL_EFFECT_R;
    f.pressureStiffness = m_PressureStiffness;
    f.restDensity = m_RestDensity;
    f.viscosity = m_Viscosity;
    f.densityCoef = _densityCoef;
    f.gradPressureCoef = _gradPressureCoef;
    f.lapViscosityCoef = _lapViscosityCoef;
    f.wallStiffness = m_WallStiffness;
    f.simHalf = ScSizeM::SimAreaHalf;
    f.maxHalf = ScSizeM::MaxSimAreaHalf;
    // The cap works on the impulse over real frame time and the scale is applied afterwards; the
    // other way round, the limit would depend on the frame rate.
    f.gravity = frameFlow(dt) * impulseScale;
    setContentParams();
    // The count is read before the upload empties it; without a touch buffer the kernels get an
    // empty one and a count of 0, so they never read records that are not there.
    PtclTchCtrler* tch = PtclTchCtrler::ST();
    int tchCnt = tch ? tch->TchDataCnt() : 0;
    const TouchPlan tp = PlanTouches(plan, dt);
    _tchSubSteps = tp.subSteps;
    _tchBuf = tch ? tch->GetTchBuffer(tp.frames, tp.pushScale) : nullptr;
    if (!_tchBuf) {
        // Made on first need with room for one record, then reused until releaseAllBufs.
        if (!_bufNoTch) _bufNoTch = UsefullCS::MakeBuf(1, int(sizeof(PtclTchDataStruct)));
        _tchBuf = _bufNoTch.get();
        tchCnt = 0;
    }
    f.tchCnt = tchCnt;
    _stepper.FrameDrag(f.extraDrag, f.maxSpeed);
    _stepper.SetFrame(f, ns->sorter());

    _lastColorSubSteps = 0;
    for (int i = 0; i < plan.iterations; ++i) {
        // A record pushes for a 60th of a second of the fluid's time: only the last sub-steps of a
        // longer frame get it, so the frame ends (and its sound is read) as the push ends, as at 60.
        _stepper.SetTchCnt(i >= plan.iterations - _tchSubSteps ? tchCnt : 0);
        RunFluidSolver(i == plan.iterations - 1, willRender);
    }

    _stepper.EndFrame(plan.deltaTime * float(plan.iterations));
    // Set before the event, as are the timings, so a subscriber already sees this frame as
    // stepped; its own run time stays out of _lastStepMs.
    _steppedFrame = pf::Time::frameCount();
    _lastStepMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    _heldBackAtStepEnd = pf::ComputeDevice::backend().heldBackMs();
    EvtMakeSE.Invoke(*_stepper.bufForCPU());
}

double FluidSPH::lastStepMs() const {
    // The backend's figure is a running total, so only its growth since the step is added: 1 ms
    // measured, with the total going from 5 to 7, gives 3 ms.
    return _lastStepMs + (pf::ComputeDevice::backend().heldBackMs() - _heldBackAtStepEnd);
}

// Runs every step, so a newly selected content takes effect on the next one. Without a selection
// the materials in the stepper are left as they are.
void FluidSPH::setContentParams() {
    ContentM* cm = ContentM::ST();
    ContSetting* s = cm ? cm->Selected() : nullptr;
    if (!s) {
        _stepper.SetMatcap(DefaultMatcap());
        _stepper.SetRotSpeed(0.5f);
        return;
    }
    _stepper.SetMatcap(ResolveMatcap(s->m_PtclTex));
    _stepper.SetRotSpeed(s->m_RotSpeed * 0.5f);
    _stepper.SetMaterials(s->TexShiftAry, s->ReflectionAddAry, s->ReflectionTintAry, s->DensityColorAry);
}

// Relies on the checks in Step: the neighbour search and _tchBuf are used here without a test.
// Colour is worked out only in the last sub-step of a frame that will be drawn, since earlier
// positions are never shown.
void FluidSPH::RunFluidSolver(bool isLast, bool willRender) {
    NeighborSearch* ns = m_NeiborSearch.Get();
    const bool color = isLast && willRender;
    if (color) ++_lastColorSubSteps;
    _stepper.SubStep(ns->sorter(), *_tchBuf, color);
}
