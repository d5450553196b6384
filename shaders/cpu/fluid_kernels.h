#pragma once
// The solver program "FluidCS": weakly compressible SPH in two dimensions over particles kept
// in grid-cell order (see grid_cs.cpp). Per sub-step: DensityCS (density and pressure),
// ForceCS (pressure and viscosity forces), then IntegrateCS or IntegrateWithColorCS (motion,
// walls, touches, the sound value and, for the colour variant, orientation and colour). All
// kernels run 256 threads a group.
//
// Model
// - Equation of state: p = K rho (1 + (rho / rho0)^4), K = PRESSURE_SCALE * _PressureStiffness
//   (fluid/sph_model.h, which the solver's sub-step bound reads too).
//   Pressure is never negative, so the fluid is a gas that fills its box (no tensile clumping);
//   below the rest density it is nearly isothermal (sound speed sqrt(K), about 14 units/s with
//   the defaults, twice what the syrup of old had), above it stiffens quickly, which keeps
//   crowding, and so neighbour counts, bounded.
// - Drag: besides the pair viscosity every particle is damped at DRAG per second (light: a slosh
//   swings back a few times), and slow particles up to CALM_DRAG more, so that the tail of every
//   motion dies within a few seconds instead of creeping on (see integrate_cs.cpp).
// - Walls: within h of a wall, the pressure of the fluid the wall hides (WallPush), so the layer
//   along a wall is not pushed out by the fluid behind it; extra drag in a skin one effect radius
//   deep, strongest on the motion across the wall; a spring of _WallStiffness beyond
//   +-_SimSpaceSzHalf, damped while moving outwards; a hard limit a little further out, always
//   inside +-_SimAreaMaxHalf.
// - Touch: each record pushes the particles within its radius straight away from its centre,
//   with an acceleration of power * TOUCH_ACCEL falling linearly to 0 at the radius. The records
//   of a drag come in order along its path; they also carry the fluid along the path, towards the
//   finger (see integrate_cs.cpp).
// - Speed: capped at what keeps a step stable (SphModel::SpeedCap: at most MAX_SPEED, and no
//   more than half the effect radius a step).
// - Sound value: the particle's speed in units per second (at most MAX_SPEED). Settled fluid is
//   far below 0.3, a finger tap splashes about 10.
// - Robustness: inputs are sanitised once per group (time step capped, non-finite vectors taken
//   as zero, flow and touch strength capped); speeds are capped and a non-finite result resets
//   the particle to rest at its last position. No -ffinite-math-only: these guards must stay.
//
// Vectorisation: a group copies the particles its neighbourhoods cover (one segment per grid
// row) into structure-of-arrays once; each particle then scans its three row ranges in 8-lane
// chunks with masked tails and one accumulator per lane (GCC vector extensions, SIMD on every
// target; an AVX2/FMA form of the force loop on x86 machines that have it). Lanes are summed in
// a fixed order, so results do not depend on the number of worker threads. Integration takes
// eight particles a pass, one per lane, with the same arithmetic as for one particle.
//
// This header holds what the program's kernels share: the parameter block, the sanitised
// constants of a dispatch and the kernel entry points that fluid_cs.cpp registers. Each kernel
// lives in its own file with its SIMD helpers beside it (density_cs.cpp, force_cs.cpp,
// integrate_cs.cpp); fluid_lanes.h and fluid_band.h hold the 8-lane helpers and the group's
// neighbourhood copy that the pair loops share.
#include "fluid/ptcl_data.h"
#include "platform/compute/cpu/cpu_kernel.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

namespace shaders::fluid_kernels {

constexpr uint32_t kGroup = 256;
constexpr float FAR_AWAY = 1.0e15f;  // position of padding lanes: never a neighbour

struct FluidParams {
    pf::Vec4 simSpaceSzHalf;
    pf::Vec4 simAreaMaxHalf;
    pf::Vec4 gravity;
    pf::Vec4 gridStartPos;
    pf::Vec4 matcapTexShift[CommonData::MAX_MAT_CNT];
    pf::Vec4 reflectionAdd[CommonData::MAX_MAT_CNT];
    pf::Vec4 reflectionTint[CommonData::MAX_MAT_CNT];
    pf::Vec4 densityColor[CommonData::MAX_MAT_CNT];
    int32_t ptclCnt;
    float timeDelta;
    float ptclEffectR;
    float pressureStiffness;
    float restDensity;
    float viscosity;
    float densityCoef;
    float gradPressureCoef;
    float lapViscosityCoef;
    float wallStiffness;
    float rotSpeed;
    int32_t tchCnt;
    int32_t gridDimX;
    int32_t gridDimY;
    float cellRevW;
    float extraDrag;
    float maxSpeed;
    float pad[3];
};
static_assert(sizeof(FluidParams) % 16 == 0);

inline float Finite(float v, float fallback = 0.f) {
    return std::isfinite(v) ? v : fallback;
}
inline pf::Vec2 Finite2(pf::Vec4 v) {
    return {Finite(v.x), Finite(v.y)};
}

// Constants of one dispatch, made safe to use without further checks.
struct Step {
    float h, h2, dt;
    float densityCoef, gradCoef, lapCoef;
    float pressureK, restRev;
    float viscosity, drag;  // drag: per second on every particle, the frame's extra drag included
    float maxSpeed;         // no particle moves faster in this step
    float wallK, wallDamp;
    pf::Vec2 box, limit, flow;
    pf::Vec2 gridStart;
    int32_t dimX, dimY;
    float cellRev;
};

Step MakeStep(const FluidParams& p);

// The impulses a frame hands over (flow, touches) come as accelerations over the time the frame
// simulates, so a shorter sub-step (a higher frame rate) carries a larger acceleration for the
// same push. Caps on them are set for the 60 Hz sub-step and grow in proportion when the sub-step
// is shorter, so they cut the same pushes at every rate.
constexpr float REF_SUB_STEP = 0.005f;
inline float PerSubStepCap(float cap, float dt) {
    return dt > 0.f && dt < REF_SUB_STEP ? cap * (REF_SUB_STEP / dt) : cap;
}

// The kernels, one group of kGroup particles per call, and their indices in the program.
enum FluidKernel : int { kDensityKernel, kForceKernel, kIntegrateKernel, kIntegrateWithColourKernel };
void Density(const pf::CpuKernelContext& ctx, uint32_t gx, uint32_t, uint32_t);
void Force(const pf::CpuKernelContext& ctx, uint32_t gx, uint32_t, uint32_t);
void Integrate(const pf::CpuKernelContext& ctx, uint32_t gx, uint32_t, uint32_t);
void IntegrateWithColour(const pf::CpuKernelContext& ctx, uint32_t gx, uint32_t, uint32_t);

// The program's batch runner (fluid_batch.cpp): a force pass and the integration after it as one pass.
size_t RunFluidBatch(std::span<const pf::CpuDispatch> queue, pf::WorkerPool& pool);

}  // namespace shaders::fluid_kernels
