/*
 * Runs the fluid solver's kernels over a set of per-particle buffers. After Bind and Reset, a
 * frame is planned with PlanFrame, its constants are set with SetFrame, and SubStep runs once per
 * planned iteration; EndFrame then advances the start-up relaxation. Within a sub-step data flows
 * from the sorted particles to density and pressure, from those to force, and from force into the
 * second particle buffer, which then trades places with the first. Calls that set program values
 * do nothing before Bind, so such values have to be set after it.
 */
#include "fluid/sph_stepper.h"

#include "fluid/ptcl_data.h"
#include "fluid/sph_model.h"
#include "shaders/program_names.h"

#include <algorithm>
#include <cmath>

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
    int extraDrag = id("_ExtraDrag"), maxSpeed = id("_MaxSpeed");
    int tchCnt = id("_TchCnt"), rotSpeed = id("_RotSpeed"), matcapTex = id("_MatcapTex");
    int matcapTexShift = id("_MatcapTexShift"), reflectionAdd = id("_ReflectionAdd");
    int reflectionTint = id("_ReflectionTint"), densityColor = id("_DensityColor");
    int bufPtcl = id("_BufPtcl"), bufPtclRW = id("_BufPtclRW"), bufDensity = id("_BufDensity");
    int bufDensityRW = id("_BufDensityRW"), bufPressure = id("_BufPressure"),
        bufPressureRW = id("_BufPressureRW");
    int bufForce = id("_BufForce"), bufForceRW = id("_BufForceRW"), bufTch = id("_BufTch");
    int bufForCPU = id("_BufForCPU_RW");
};

// The ids are looked up on the first call, not at program start.
const SolverIds& Ids() {
    static const SolverIds ids;
    return ids;
}

}  // namespace

// With dt 1/60 and base 2 the plan is 2 steps of 0.01 s. A stable limit of 0.004 cuts the same
// 0.02 s into 5 steps; a limit of 0.002 would need 10, but the cap of 8 holds, so only 0.016 s are
// simulated. A negative or non-finite dt gives steps of length 0.
SphStepper::Plan SphStepper::PlanFrame(float dt, int base, float stable) {
    if (!std::isfinite(dt) || dt < 0.f) dt = 0.f;
    Plan p;
    base = std::max(1, base);
    p.iterations = dt >= MAX_SUB_STEP ? base * 2 : base;
    p.deltaTime = std::min(MAX_SUB_STEP, dt / float(p.iterations) * DELTA_TIME_COEF);
    // SphModel::StableSubStep returns 0 when it finds no usable sound speed; the plan then stays
    // uncut.
    if (stable > 0.f && std::isfinite(stable) && p.deltaTime > stable) {
        const float sim = p.deltaTime * float(p.iterations);
        const int most = std::max(p.iterations, base * MAX_ITERATION_FACTOR);
        // The small reduction keeps rounding from adding a step: a quotient a hair above 5 still
        // gives 5.
        const int need = int(std::ceil(sim / stable * (1.f - 1.0e-5f)));
        p.iterations = std::clamp(need, p.iterations, most);
        p.deltaTime = std::min(stable, sim / float(p.iterations));
    }
    return p;
}

// pi in single precision; the denominators below are the single-precision values of pi h^8,
// pi h^5 and 3 pi h^5 for h = 0.6.
float SphStepper::DensityCoef(float mass) {
    // The mass is the only input: another effect radius in SphFrame needs new denominators here
    // and in the two functions below. A mass of 1 gives about 75.8.
    return 4.f * mass / 0.052766714f;
}
// Negative because the smoothing kernel falls with distance, so its slope points down.
float SphStepper::GradPressureCoef(float mass) {
    return -30.f * mass / 0.24429031f;
}
float SphStepper::LapViscosityCoef(float mass) {
    return 20.f * mass / 0.73287094f;
}

// The kernel indices belong to this one program, so binding another must look them all up again.
// The program has to outlive its use here.
void SphStepper::Bind(pf::ComputeProgram& fluid) {
    _cs = &fluid;
    _kDensity = fluid.FindKernel(shaders::DENSITY_KERNEL);
    _kForce = fluid.FindKernel(shaders::FORCE_KERNEL);
    _kIntegrate = fluid.FindKernel(shaders::INTEGRATE_KERNEL);
    _kIntegrateColor = fluid.FindKernel(shaders::INTEGRATE_WITH_COLOR_KERNEL);
}

// A false result means the old buffers and their contents were kept; after true the new ones still
// need particles. n should be a multiple of THREADS, because dispatch counts whole groups only.
bool SphStepper::Reset(int n) {
    if (_bufPtcl && _bufPtcl->count() == n) return false;
    Release();
    _n = n;
    _bufPtcl = UsefullCS::MakeBuf(n, int(sizeof(PtclDataStruct)));
    _bufPtclTemp = UsefullCS::MakeBuf(n, int(sizeof(PtclDataStruct)));
    _bufDensity = UsefullCS::MakeBuf(n, 4);
    _bufPressure = UsefullCS::MakeBuf(n, 4);
    // Two floats per particle; the other 4-byte buffers hold one value each.
    _bufForce = UsefullCS::MakeBuf(n, 8);
    _bufForCPU = UsefullCS::MakeBuf(n, 4);
    return true;
}

void SphStepper::Release() {
    UsefullCS::ReleaseBuf(_bufPtcl);
    UsefullCS::ReleaseBuf(_bufPtclTemp);
    UsefullCS::ReleaseBuf(_bufDensity);
    UsefullCS::ReleaseBuf(_bufPressure);
    UsefullCS::ReleaseBuf(_bufForce);
    UsefullCS::ReleaseBuf(_bufForCPU);
}

// Call it before the frame's first sub-step. effectR must be the radius the three coefficients
// were computed for, and the grid's constants go into the same program so that the neighbour
// search matches the sorter's cells.
void SphStepper::SetFrame(const SphFrame& f, const GridSorter& grid) {
    if (!_cs) return;
    const SolverIds& ids = Ids();
    pf::ComputeProgram& cs = *_cs;
    cs.SetInt(ids.ptclCnt, f.ptclCnt);
    cs.SetFloat(ids.timeDelta, f.timeDelta);
    cs.SetFloat(ids.ptclEffectR, f.effectR);
    cs.SetFloat(ids.pressureStiffness, f.pressureStiffness);
    cs.SetFloat(ids.restDensity, f.restDensity);
    cs.SetFloat(ids.viscosity, f.viscosity);
    cs.SetFloat(ids.densityCoef, f.densityCoef);
    cs.SetFloat(ids.gradPressureCoef, f.gradPressureCoef);
    cs.SetFloat(ids.lapViscosityCoef, f.lapViscosityCoef);
    cs.SetFloat(ids.wallStiffness, f.wallStiffness);
    cs.SetVector(ids.simSpaceSzHalf, v4(f.simHalf));
    cs.SetVector(ids.simAreaMaxHalf, v4(f.maxHalf));
    cs.SetVector(ids.gravity, v4(f.gravity));
    cs.SetInt(ids.tchCnt, f.tchCnt);
    cs.SetFloat(ids.extraDrag, f.extraDrag);
    cs.SetFloat(ids.maxSpeed, f.maxSpeed);
    grid.SetGridConstants(cs);
}

// Halfway through, with 0.6 s left, the drag is 30 * 0.25 = 7.5 and the cap 3 + 22 * 0.25 = 8.5.
// At the end the drag reaches 0 and the cap MAX_SPEED, so the relaxation stops without a jump;
// afterwards both are 0, meaning none.
void SphStepper::FrameDrag(float& extraDrag, float& maxSpeed) const {
    extraDrag = maxSpeed = 0.f;
    if (!(_relaxLeft > 0.f)) return;
    const float left = std::min(_relaxLeft / RELAX_TIME, 1.f), gone = 1.f - left;
    extraDrag = RELAX_DRAG * left * left;
    maxSpeed = RELAX_SPEED + (SphModel::MAX_SPEED - RELAX_SPEED) * gone * gone;
}

// Counts simulated time, so a frame that simulates nothing leaves the relaxation where it was.
void SphStepper::EndFrame(float simulated) {
    if (simulated > 0.f) _relaxLeft = std::max(0.f, _relaxLeft - simulated);
}

void SphStepper::SetTchCnt(int n) {
    if (_cs) _cs->SetInt(Ids().tchCnt, n);
}

// Bound to the colouring integration alone, the one kernel here that is given the texture.
void SphStepper::SetMatcap(const pf::TextureView& tex) {
    if (_cs) _cs->SetTexture(_kIntegrateColor, Ids().matcapTex, tex);
}

void SphStepper::SetRotSpeed(float v) {
    if (_cs) _cs->SetFloat(Ids().rotSpeed, v);
}

void SphStepper::SetMaterials(std::span<const pf::Vec4> texShift, std::span<const pf::Vec4> reflectionAdd,
                              std::span<const pf::Vec4> reflectionTint,
                              std::span<const pf::Vec4> densityColor) {
    if (!_cs) return;
    const SolverIds& ids = Ids();
    _cs->SetVectorArray(ids.matcapTexShift, texShift);
    _cs->SetVectorArray(ids.reflectionAdd, reflectionAdd);
    _cs->SetVectorArray(ids.reflectionTint, reflectionTint);
    _cs->SetVectorArray(ids.densityColor, densityColor);
}

void SphStepper::dispatch(int kernel) {
    // 8192 particles make 32 groups. A failed dispatch is only counted and the sequence goes on;
    // callers check _cs first.
    if (!_cs->Dispatch(kernel, _n / THREADS, 1, 1)) ++_dispatchErrors;
}

// The order matters: the neighbour search needs the sorted particles, force needs this step's
// density and pressure, and integration needs the force. Integration moves the particles, so the
// next sub-step sorts again.
void SphStepper::SubStep(GridSorter& grid, const pf::GpuBuffer& tch, bool colour) {
    grid.Sort(_bufPtcl, _bufPtclTemp);
    Density(grid);
    Force(grid);
    Integrate(tch, colour);
}

void SphStepper::Density(const GridSorter& grid) {
    if (!_cs || !_bufPtcl) return;
    const SolverIds& ids = Ids();
    grid.SetAroundBuffer(*_cs, _kDensity);
    // Bound anew on every call, because the buffer in this slot changes whenever the slots are
    // swapped.
    _cs->SetBuffer(_kDensity, ids.bufPtclRW, _bufPtcl.get());
    _cs->SetBuffer(_kDensity, ids.bufDensityRW, _bufDensity.get());
    _cs->SetBuffer(_kDensity, ids.bufPressureRW, _bufPressure.get());
    dispatch(_kDensity);
}

// Reads what Density wrote for the same particle order; a sort in between would pair particles
// with the wrong values.
void SphStepper::Force(const GridSorter& grid) {
    if (!_cs || !_bufPtcl) return;
    const SolverIds& ids = Ids();
    grid.SetAroundBuffer(*_cs, _kForce);
    _cs->SetBuffer(_kForce, ids.bufPtcl, _bufPtcl.get());
    _cs->SetBuffer(_kForce, ids.bufDensity, _bufDensity.get());
    _cs->SetBuffer(_kForce, ids.bufPressure, _bufPressure.get());
    _cs->SetBuffer(_kForce, ids.bufForceRW, _bufForce.get());
    dispatch(_kForce);
}

// Particles are read from one buffer and written to the other, so no thread sees a half-updated
// neighbour. Without the swap the result stays in the temp slot and the input is unchanged.
void SphStepper::Integrate(const pf::GpuBuffer& tch, bool colour, bool swap) {
    if (!_cs || !_bufPtcl) return;
    const SolverIds& ids = Ids();
    const int k = colour ? _kIntegrateColor : _kIntegrate;
    _cs->SetBuffer(k, ids.bufPtcl, _bufPtcl.get());
    _cs->SetBuffer(k, ids.bufDensity, _bufDensity.get());
    _cs->SetBuffer(k, ids.bufForce, _bufForce.get());
    _cs->SetBuffer(k, ids.bufPtclRW, _bufPtclTemp.get());
    _cs->SetBuffer(k, ids.bufTch, &tch);
    _cs->SetBuffer(k, ids.bufForCPU, _bufForCPU.get());
    dispatch(k);
    // Exchanges the handles, not the data, so _bufPtcl again holds the newest state.
    if (swap) UsefullCS::SwapBuffer(_bufPtcl, _bufPtclTemp);
}
