// The solver program "FluidCS": its parameters, the constants a dispatch derives from them and
// the registration of its kernels. The model and the vectorisation are described in
// fluid_kernels.h.
#include "fluid/ptcl_data.h"
#include "fluid/sph_model.h"
#include "platform/compute/compute_device.h"
#include "shaders/cpu/fluid_kernels.h"
#include "shaders/cpu/grid_layout.h"
#include "shaders/cpu/program_registry.h"
#include "shaders/program_names.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace shaders::fluid_kernels {

namespace {

constexpr float DRAG = 1.0f;       // per second, on every particle besides the pair viscosity
constexpr float MAX_FLOW = 500.f;  // units/s^2 at the 60 Hz sub-step; a hard shake gives a few hundred
constexpr float MAX_DT = 0.05f;
constexpr float WALL_MARGIN = 0.3f;      // hard limit beyond the box, inside the grid
constexpr float MAX_EXTRA_DRAG = 100.f;  // per second

}  // namespace

// Each float goes through Finite before its clamp, because std::clamp and std::max hand a NaN
// first argument straight back: every comparison with it is false. The order matters too: h and dt
// come first, since the speed cap, the wall spring and the flow cap are computed from them.
Step MakeStep(const FluidParams& p) {
    Step s;
    s.h = std::clamp(Finite(p.ptclEffectR, 0.6f), 0.01f, 100.f);
    s.h2 = s.h * s.h;
    s.dt = std::clamp(Finite(p.timeDelta), 0.f, MAX_DT);
    s.densityCoef = std::max(Finite(p.densityCoef), 0.f);
    s.gradCoef = Finite(p.gradPressureCoef);
    s.lapCoef = std::max(Finite(p.lapViscosityCoef), 0.f);
    s.pressureK = std::clamp(SphModel::Stiffness(Finite(p.pressureStiffness)), 0.f, 1.0e6f);
    // The floor bounds the reciprocal at 1000, which a zero or negative rest density gives; a
    // non-finite one counts as 1.
    s.restRev = 1.f / std::max(Finite(p.restDensity, 1.f), 1.0e-3f);
    s.viscosity = std::clamp(SphModel::Viscosity(Finite(p.viscosity)), 0.f, 1.0e4f);
    // Between 1 and 101 per second: negative extra drag counts as none, so it cannot cancel DRAG.
    s.drag = DRAG + std::clamp(Finite(p.extraDrag), 0.f, MAX_EXTRA_DRAG);
    s.maxSpeed = SphModel::SpeedCap(s.dt, s.h);
    // The caller's cap can only lower the speed limit. Zero, negative and non-finite values mean
    // no cap of its own, so a parameter left at zero does not freeze the fluid.
    if (const float cap = Finite(p.maxSpeed); cap > 0.f) s.maxSpeed = std::min(s.maxSpeed, cap);
    // A spring stiffer than 1/dt^2 would overshoot; its damping is half the critical rate.
    const float kMax = s.dt > 0.f ? 1.f / (s.dt * s.dt) : 1.0e8f;
    // At dt = 0.005 the bound is 1 / 0.000025 = 40000. A zero dt takes the fixed bound, as the
    // division would give infinity.
    s.wallK = std::clamp(Finite(p.wallStiffness), 0.f, kMax);
    s.wallDamp = std::sqrt(s.wallK);
    // At least 0.02, so that the lower bound of the next clamp stays below its upper one and
    // maxHalf - 0.01 does not fall below 0.01.
    const pf::Vec2 maxHalf = glm::max(Finite2(p.simAreaMaxHalf), pf::Vec2(0.02f));
    s.box = glm::clamp(Finite2(p.simSpaceSzHalf), pf::Vec2(0.01f), maxHalf);
    // Example for one axis: with box = 5 and maxHalf = 5.2 the margin would reach 5.3, so the
    // limit is 5.19.
    s.limit = glm::max(glm::min(s.box + WALL_MARGIN, maxHalf - 0.01f), pf::Vec2(0.01f));
    s.flow = Finite2(p.gravity);
    const float flowLen = glm::length(s.flow);
    const float flowCap = PerSubStepCap(MAX_FLOW, s.dt);
    // Scaling both components keeps the direction. At dt = 0.0025 the cap is 500 * 2 = 1000, so a
    // flow of (0, 2000) becomes (0, 1000).
    if (flowLen > flowCap) s.flow *= flowCap / flowLen;
    // SameGroup in fluid_pairs.cpp compares the grid values and h2 with those a pair list was
    // built for, so a change in one of them makes the list stale.
    s.gridStart = Finite2(p.gridStartPos);
    s.dimX = SafeDim(p.gridDimX);
    s.dimY = SafeDim(p.gridDimY);
    s.cellRev = Finite(p.cellRevW);
    return s;
}

}  // namespace shaders::fluid_kernels

namespace shaders {

// Fills one descriptor and hands it over. Parameters are tied to FluidParams by name and byte
// offset, buffers to the kernels by position, so reordering a slot list changes which buffer a
// kernel reads without a compile error.
void RegisterFluidProgram() {
    using pf::BufferAccess;
    using pf::ParamType;
    constexpr uint32_t kMat = CommonData::MAX_MAT_CNT;
    pf::ProgramDesc d;
    d.name = FLUID_PROGRAM;
    d.paramBlockSize = sizeof(fluid_kernels::FluidParams);
    d.params = {
        {"_SimSpaceSzHalf", ParamType::Vector, offsetof(fluid_kernels::FluidParams, simSpaceSzHalf)},
        {"_SimAreaMaxHalf", ParamType::Vector, offsetof(fluid_kernels::FluidParams, simAreaMaxHalf)},
        {"_Gravity", ParamType::Vector, offsetof(fluid_kernels::FluidParams, gravity)},
        {"_GridStartPos", ParamType::Vector, offsetof(fluid_kernels::FluidParams, gridStartPos)},
        {"_MatcapTexShift", ParamType::VectorArray, offsetof(fluid_kernels::FluidParams, matcapTexShift),
         kMat},
        {"_ReflectionAdd", ParamType::VectorArray, offsetof(fluid_kernels::FluidParams, reflectionAdd), kMat},
        {"_ReflectionTint", ParamType::VectorArray, offsetof(fluid_kernels::FluidParams, reflectionTint),
         kMat},
        {"_DensityColor", ParamType::VectorArray, offsetof(fluid_kernels::FluidParams, densityColor), kMat},
        {"_PtclCnt", ParamType::Int, offsetof(fluid_kernels::FluidParams, ptclCnt)},
        {"_TimeDelta", ParamType::Float, offsetof(fluid_kernels::FluidParams, timeDelta)},
        {"_PtclEffectR", ParamType::Float, offsetof(fluid_kernels::FluidParams, ptclEffectR)},
        {"_PressureStiffness", ParamType::Float, offsetof(fluid_kernels::FluidParams, pressureStiffness)},
        {"_RestDensity", ParamType::Float, offsetof(fluid_kernels::FluidParams, restDensity)},
        {"_Viscosity", ParamType::Float, offsetof(fluid_kernels::FluidParams, viscosity)},
        {"_DensityCoef", ParamType::Float, offsetof(fluid_kernels::FluidParams, densityCoef)},
        {"_GradPressureCoef", ParamType::Float, offsetof(fluid_kernels::FluidParams, gradPressureCoef)},
        {"_LapViscosityCoef", ParamType::Float, offsetof(fluid_kernels::FluidParams, lapViscosityCoef)},
        {"_WallStiffness", ParamType::Float, offsetof(fluid_kernels::FluidParams, wallStiffness)},
        {"_RotSpeed", ParamType::Float, offsetof(fluid_kernels::FluidParams, rotSpeed)},
        {"_TchCnt", ParamType::Int, offsetof(fluid_kernels::FluidParams, tchCnt)},
        {"_GridDimX", ParamType::Int, offsetof(fluid_kernels::FluidParams, gridDimX)},
        {"_GridDimY", ParamType::Int, offsetof(fluid_kernels::FluidParams, gridDimY)},
        {"_CellRevW", ParamType::Float, offsetof(fluid_kernels::FluidParams, cellRevW)},
        {"_ExtraDrag", ParamType::Float, offsetof(fluid_kernels::FluidParams, extraDrag)},
        {"_MaxSpeed", ParamType::Float, offsetof(fluid_kernels::FluidParams, maxSpeed)},
    };
    const uint32_t ptclStride = sizeof(PtclDataStruct);
    // One list for both integration kernels: fluid_batch.cpp indexes the buffers of either with
    // the same MoveSlot values, so both need the same order.
    const pf::BufferSlotDesc integrateSlots[] = {
        {"_BufPtcl", ptclStride, BufferAccess::Read},
        {"_BufDensity", 4, BufferAccess::Read},
        {"_BufForce", 8, BufferAccess::Read},
        {"_BufPtclRW", ptclStride, BufferAccess::ReadWrite},
        {"_BufTch", sizeof(PtclTchDataStruct), BufferAccess::Read},
        {"_BufForCPU_RW", 4, BufferAccess::ReadWrite},
    };
    // RunFluidBatch looks up a dispatch's function by its position here, and ForceSlot names the
    // force kernel's slots in the order below: _BufForceRW is fifth, kForceOut = 4.
    d.kernels = {
        // in the order of FluidKernel
        {DENSITY_KERNEL,
         {fluid_kernels::kGroup, 1, 1},
         {{"_BufAroundPtclRange", 24, BufferAccess::Read},
          {"_BufPtclRW", ptclStride, BufferAccess::ReadWrite},
          {"_BufDensityRW", 4, BufferAccess::ReadWrite},
          {"_BufPressureRW", 4, BufferAccess::ReadWrite}},
         {},
         &fluid_kernels::Density},
        {FORCE_KERNEL,
         {fluid_kernels::kGroup, 1, 1},
         {{"_BufAroundPtclRange", 24, BufferAccess::Read},
          {"_BufPtcl", ptclStride, BufferAccess::Read},
          {"_BufDensity", 4, BufferAccess::Read},
          {"_BufPressure", 4, BufferAccess::Read},
          {"_BufForceRW", 8, BufferAccess::ReadWrite}},
         {},
         &fluid_kernels::Force},
        {INTEGRATE_KERNEL,
         {fluid_kernels::kGroup, 1, 1},
         {std::begin(integrateSlots), std::end(integrateSlots)},
         {},
         &fluid_kernels::Integrate},
        {INTEGRATE_WITH_COLOR_KERNEL,
         {fluid_kernels::kGroup, 1, 1},
         {std::begin(integrateSlots), std::end(integrateSlots)},
         {{"_MatcapTex"}},
         &fluid_kernels::IntegrateWithColour},
    };
    d.cpuBatch = &fluid_kernels::RunFluidBatch;
    // Entries out of order would make the batch runner fuse the wrong kernels. The check has to
    // come before the move below, which may empty d; builds with NDEBUG drop it.
    assert(std::strcmp(d.kernels[fluid_kernels::kForceKernel].name, FORCE_KERNEL) == 0 &&
           std::strcmp(d.kernels[fluid_kernels::kIntegrateWithColourKernel].name,
                       INTEGRATE_WITH_COLOR_KERNEL) == 0);
    pf::ComputeDevice::RegisterProgram(std::move(d));
}

}  // namespace shaders
