#pragma once
// SphStepper: the solver without a component: its six buffers, the constants a frame sets on
// the solver program and the dispatch sequence of a sub-step (grid sort, density, force,
// integration, swap). FluidSPH owns one for the app; benchmarks and kernel tests drive one
// directly, so they can never drift from what the app runs.
//
// The program is the owner's (kept by pointer from Bind on). Buffers are made by Reset and kept
// until the next Reset with another count or Release. Main thread only.
#include "fluid/grid_sorter.h"
#include "fluid/usefull_cs.h"
#include "platform/base/types.h"
#include "platform/compute/compute_program.h"

#include <cstdint>
#include <memory>
#include <span>

// What one frame sets on the solver program.
struct SphFrame {
    int ptclCnt = 0;
    float timeDelta = 0.f;  // of one sub-step
    float effectR = 0.6f;
    float pressureStiffness = 0.f, restDensity = 1.f, viscosity = 0.f, wallStiffness = 0.f;
    float densityCoef = 0.f, gradPressureCoef = 0.f, lapViscosityCoef = 0.f;
    pf::Vec2 simHalf{0.f}, maxHalf{0.f}, gravity{0.f};
    int tchCnt = 0;
    float extraDrag = 0.f;  // per second, on every particle, besides the model's own
    float maxSpeed = 0.f;   // > 0: a cap on every speed below the model's own
};

class SphStepper {
public:
    static constexpr int THREADS = 256;            // per group of every solver kernel
    static constexpr float MAX_SUB_STEP = 0.025f;  // seconds; also the frame time that doubles the sub-steps
    static constexpr float DELTA_TIME_COEF = 1.2f;
    static constexpr int MAX_ITERATION_FACTOR = 4;  // the most sub-steps a frame takes, per `base`

    // A frame's sub-steps: `base` of them (twice as many from MAX_SUB_STEP on), together
    // DELTA_TIME_COEF times the frame time, each capped at MAX_SUB_STEP. Where such a sub-step
    // would be longer than `stable` (> 0), the same time is cut into more sub-steps, at most
    // MAX_ITERATION_FACTOR * base of them, none longer than `stable`: past that the fluid runs
    // slower than the clock instead of unstable.
    struct Plan {
        int iterations = 0;
        float deltaTime = 0.f;
    };
    static Plan PlanFrame(float dt, int base, float stable = 0.f);
    // The kernel coefficients for a particle mass (h = 0.6).
    static float DensityCoef(float mass);
    static float GradPressureCoef(float mass);
    static float LapViscosityCoef(float mass);

    void Bind(pf::ComputeProgram& fluid);
    bool IsBound() const { return _cs && _kDensity >= 0; }

    // Makes the buffers for n particles unless they exist with that count; true when made.
    bool Reset(int n);
    void Release();
    bool HasBuffers() const { return _bufPtcl != nullptr; }

    void SetFrame(const SphFrame& f, const GridSorter& grid);
    // The touch records the next sub-steps apply (SetFrame sets the frame's count).
    void SetTchCnt(int n);
    void SetMatcap(const pf::TextureView& tex);
    void SetRotSpeed(float v);
    void SetMaterials(std::span<const pf::Vec4> texShift, std::span<const pf::Vec4> reflectionAdd,
                      std::span<const pf::Vec4> reflectionTint, std::span<const pf::Vec4> densityColor);

    // Fresh particles were laid out: they are packed denser than the fill they spread into, so
    // for the next RELAX_TIME seconds of the fluid's time an extra drag fades out and a speed cap
    // rises from RELAX_SPEED, and they spread instead of burst.
    static constexpr float RELAX_TIME = 1.2f;
    static constexpr float RELAX_DRAG = 30.f;  // per second, at the start
    static constexpr float RELAX_SPEED = 3.f;  // units/s, at the start
    void NoteGenerated() { _relaxLeft = RELAX_TIME; }
    // The frame's extra drag and speed cap (SphFrame's extraDrag, maxSpeed) from the relaxation;
    // then, after its sub-steps, EndFrame with the time they simulated.
    void FrameDrag(float& extraDrag, float& maxSpeed) const;
    void EndFrame(float simulated);

    // One sub-step; `colour` picks the integration that also recomputes the drawing attributes.
    void SubStep(GridSorter& grid, const pf::GpuBuffer& tch, bool colour);
    // The stages alone (benchmarks and kernel tests); Integrate without the swap reads and
    // writes the same two buffers every time.
    void Density(const GridSorter& grid);
    void Force(const GridSorter& grid);
    void Integrate(const pf::GpuBuffer& tch, bool colour, bool swap = true);

    GpuBufferPtr& ptclSlot() { return _bufPtcl; }  // the slots, for owners that swap or rotate them
    GpuBufferPtr& ptclTempSlot() { return _bufPtclTemp; }
    pf::GpuBuffer* bufPtcl() const { return _bufPtcl.get(); }
    pf::GpuBuffer* bufDensity() const { return _bufDensity.get(); }
    pf::GpuBuffer* bufPressure() const { return _bufPressure.get(); }
    pf::GpuBuffer* bufForce() const { return _bufForce.get(); }
    pf::GpuBuffer* bufForCPU() const { return _bufForCPU.get(); }
    int dispatchErrors() const { return _dispatchErrors; }

private:
    void dispatch(int kernel);

    pf::ComputeProgram* _cs = nullptr;
    int _kDensity = -1, _kForce = -1, _kIntegrate = -1, _kIntegrateColor = -1;
    int _n = 0;
    GpuBufferPtr _bufPtcl, _bufPtclTemp, _bufDensity, _bufPressure, _bufForce, _bufForCPU;
    int _dispatchErrors = 0;
    float _relaxLeft = 0.f;  // seconds of the fluid's time left of the start-up relaxation
};
