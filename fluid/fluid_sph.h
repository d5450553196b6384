#pragma once
// FluidSPH: advances the fluid once per frame with 2-D smoothed-particle hydrodynamics on the
// compute device, in the late-update phase after every input of the frame has been gathered.
//
// A frame runs m_Iterations sub-steps (twice as many when the frame took 0.025 s or more); each
// sub-step rebuilds the neighbour grid and runs the density, force and integration kernels. The
// sub-steps together advance 1.2 times the frame time, each capped at 0.025 s. A sub-step is
// never longer than the fluid's stable step (StableSubStep: sound crossing a fraction of the
// effect radius at the fill's mean density); a frame that would need longer ones takes more of
// them, up to four times m_Iterations, and past that the fluid runs slower than the clock. So a
// long frame or a stall slows the fluid and never makes it unstable. Below a time scale of 0.1
// nothing runs at all.
//
// Buffers: six, made on a screen-size change (and only when the particle count changed), all
// released when disabled. On a size change the particles are generated (new buffers), turned (a
// rotation whose new box matches the old one or its transpose within 2 units), kept (the box
// changed by less than 2 units) or generated again (anything else). Turned or kept particles are
// scaled from the old box into the new one, so none is left beyond a wall.
//
// Frame rate: the flow vector (a change of the tilt within the frame) is an impulse, handed to the
// kernels as the acceleration that gives the same push over the time the frame simulates
// (ImpulseScale). Its cap is a rate, MAX_FLOW per 60th of a second (CapFlow: the frames within one
// 60th share it), so that a hard shake pushes alike at any frame rate and a single jump of the
// reading is cut as at 60. A touch record pushes for a 60th of a second of the fluid's time: in the last
// sub-steps of a longer frame, over several frames above 60 per second (PlanTouches, and the
// records the touch controller keeps). So a tap, a drag or a tip of the device moves the fluid
// alike at 30, 60 or 240 frames per second; at 60 everything is as it was per frame.
//
// After each frame that stepped, EvtMakeSE gets the one-float-per-particle sound buffer; the
// sound maker subscribes while it is enabled. Main thread only.
#include "core/h_callback.h"
#include "core/ston_base.h"
#include "fluid/sph_stepper.h"
#include "fluid/usefull_cs.h"
#include "platform/compute/compute_program.h"
#include "platform/scene/object.h"

#include <cstdint>

class NeighborSearch;

enum class EnumParticleCnt : int32_t { NUM_4K = 4096, NUM_8K = 8192, NUM_16K = 16384, NUM_32K = 32768 };

class FluidSPH : public StonBehaviour<FluidSPH> {
public:
    static constexpr float PTCL_EFFECT_R = 0.6f;
    static constexpr float DELTA_TIME_COEF = SphStepper::DELTA_TIME_COEF;
    static constexpr int THREAD_SIZE_FLUID_SPH = SphStepper::THREADS;
    static constexpr float MAX_SUB_STEP = SphStepper::MAX_SUB_STEP;
    // The largest flow vector taken from the tilt, per 60th of a second: a hard shake gives a few
    // hundred.
    static constexpr float MAX_FLOW = 500.f;
    // The flow vector `f` of a frame of `dt` seconds within the cap; remembers what it let through.
    pf::Vec2 CapFlow(pf::Vec2 f, float dt);
    // Below this time scale the fluid stands still (and stays silent) instead of creeping.
    static constexpr float MIN_TIME_SCALE = 0.1f;

    EnumParticleCnt m_PtclCntEnum = EnumParticleCnt::NUM_8K;
    float m_PressureStiffness = 200.f;
    float m_RestDensity = 4.f;
    float m_PtclMass = 0.08f;
    float m_Viscosity = 8.f;
    float m_WallStiffness = 3000.f;
    int m_Iterations = 4;
    pf::ComputeProgram m_FluidCS;  // loaded from the registered solver program when left invalid
    pf::Handle<NeighborSearch> m_NeiborSearch;

    // The sound maker's entry: called with the sound buffer after every frame that stepped.
    static inline HEvent<const pf::GpuBuffer&> EvtMakeSE;

    int PtclCnt() const { return _ptclCnt; }
    pf::GpuBuffer* BufPtcl() const { return _stepper.bufPtcl(); }
    pf::GpuBuffer* BufForCPU() const { return _stepper.bufForCPU(); }

    void OnScrnSizeChanged();
    void ResetBuffers();
    // Fresh particles were laid out: the start-up relaxation begins (SphStepper::NoteGenerated).
    void NoteGenerated() { _stepper.NoteGenerated(); }

    // Sub-step plan for a frame time: how many sub-steps and how long each is.
    using StepPlan = SphStepper::Plan;
    StepPlan PlanFrame(float dt) const;
    // The longest sub-step that keeps the current fill (count, mass and box) stable.
    float StableSubStep() const;
    // The factor that turns a 60 Hz frame's impulse into the acceleration over this plan's
    // simulated time (1 at 60 Hz; 1 as well for a frame that simulates no time).
    static float ImpulseScale(const StepPlan& plan);
    // How a frame applies its touch records: the sub-steps that get them (the last ones, covering a
    // 60th of a second), the frame's length in 60ths, and the factor on the records' pushes that makes those
    // sub-steps' time exactly a 60th.
    struct TouchPlan {
        int subSteps = 0;
        float frames = 1.f;
        float pushScale = 1.f;
    };
    static TouchPlan PlanTouches(const StepPlan& plan, float dt);

    // The three kernel coefficients for the current mass.
    float DensityCoef() const;
    float GradPressureCoef() const;
    float LapViscosityCoef() const;

    // What the last size change did, and what the last frame ran (diagnostics and tests).
    enum class ResetDecision { None, Generated, Rotated, Kept };
    ResetDecision lastResetDecision() const { return _lastDecision; }
    int particleBufferGeneration() const { return _bufferGeneration; }
    bool steppedThisFrame() const;
    int lastIterations() const { return _lastIterations; }
    float lastDeltaTime() const { return _deltaTime; }
    int lastColorSubSteps() const { return _lastColorSubSteps; }
    // Wall time of the last frame step, with the solver's work that the compute backend held back
    // and ran after the step returned (before this is asked; work still queued is counted in the
    // step during which it runs).
    double lastStepMs() const;
    int dispatchErrors() const { return _stepper.dispatchErrors(); }

    // One frame step with an explicit frame time and time scale (the late update passes the
    // engine's values).
    void Step(float dt, float timeScale, bool willRender);

protected:
    void initedSton() override { loadProgram(); }
    void Created_Ston() override {}
    void Enabled_Ston() override;
    void Destroyed_Ston() override {}
    void OnDisable() override;
    void LateUpdate() override;

private:
    void loadProgram();
    void releaseAllBufs();
    void setContentParams();
    pf::Vec2 frameFlow(float dt);
    void RunFluidSolver(bool isLast, bool willRender);

    int _ptclCnt = 0;
    float _deltaTime = 0.f;
    float _densityCoef = 0.f, _gradPressureCoef = 0.f, _lapViscosityCoef = 0.f;
    SphStepper _stepper;               // the six buffers and the dispatch sequence
    GpuBufferPtr _bufNoTch;            // stands in when there is no touch controller
    pf::GpuBuffer* _tchBuf = nullptr;  // this frame's touch buffer
    int _tchSubSteps = 0;              // the sub-steps that apply it
    float _flowWindow = 0.f;           // 60ths of the current flow window gone by
    float _flowUsed = 0.f;             // flow let through in it

    ResetDecision _lastDecision = ResetDecision::None;
    int _bufferGeneration = 0;
    int _lastIterations = 0;
    int _lastColorSubSteps = 0;
    double _lastStepMs = 0.0;
    double _heldBackAtStepEnd = 0.0;  // the backend's heldBackMs when the last step returned
    int64_t _steppedFrame = -1;       // engine frame of the last step
};
