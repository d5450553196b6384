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
    float calmDrag = 0.f;   // per second, on a still particle; falls off as 1 / (1 + (v / CALM_SPEED)^4)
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
    static constexpr float RELAX_TIME = 1.5f;
    static constexpr float RELAX_DRAG = 30.f;  // per second, at the start
    static constexpr float RELAX_SPEED = 3.f;  // units/s, at the start
    void NoteGenerated() { _relaxLeft = RELAX_TIME, _sinceGenerated = 0.f; }
    // The fluid settles when its overall motion is low, not by damping slow particles: every
    // frame (ENERGY_PERIOD of the fluid's time at most) the sound values (the particles' speeds)
    // are read back, in the same rhythm as the sound's own readback, so the device's staging
    // buffers for them stay the same few instead of coming and going with a slower beat; and
    // while no finger touches an extra drag of up to SETTLE_DRAG grows as their root mean square
    // falls below SETTLE_RMS. Waves, sloshes and wakes keep going; their last ripples die.
    static constexpr float SETTLE_DRAG = 5.f;  // per second
    static constexpr float SETTLE_RMS = 0.5f;  // units/s
    // Nobody has touched a fresh fill yet: its spreading settles from START_SETTLE_RMS down, for
    // START_SETTLE_TIME seconds after the relaxation.
    static constexpr float START_SETTLE_RMS = 3.f;
    static constexpr float START_SETTLE_TIME = 4.f;
    static constexpr float ENERGY_PERIOD = 0.f;
    // Once the fill is nearly still (root mean square speed below CALM_RMS), a bead that still hops
    // in the resting lattice is quieted too: up to CALM_DRAG per second on slow particles, half of
    // it at CALM_SPEED (the kernels' constant), almost none at a wave's speed.
    static constexpr float CALM_DRAG = 100.f;
    static constexpr float CALM_RMS = 0.25f;
    // The frame's extra drag, calm drag and speed cap (SphFrame's extraDrag, calmDrag, maxSpeed)
    // from the relaxation and the settling; then, after its sub-steps, EndFrame with the time they
    // simulated.
    // While a finger touches, the measure is forgotten: after it lifts, the settling waits for a
    // reading of the motion it left instead of acting on the stillness from before the touch.
    void FrameDrag(bool touching, SphFrame& f);
    void EndFrame(float simulated);
    float rmsSpeed() const { return _rmsSpeed; }  // of the last readback; negative before one
    void ForgetEnergy();  // as if no readback had come yet, and the fill were not fresh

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
    float _sinceGenerated = 1.0e9f;
    float _energyWait = 0.f;
    bool _touching = false;
    // True while a reading is on its way: one at a time, so the device keeps a single staging
    // buffer for them however slowly its readbacks complete.
    std::shared_ptr<bool> _reading = std::make_shared<bool>(false);
    std::shared_ptr<float> _rms = std::make_shared<float>(-1.f);  // where readbacks land
    float _rmsSpeed = -1.f;
};
