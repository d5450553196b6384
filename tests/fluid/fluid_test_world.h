#pragma once
// A headless fluid for behaviour tests: the engine on a virtual clock (60 Hz unless asked), a virtual phone,
// and the fluid scene built by BuildFluidScene, so tests run the real components. One world at a
// time; the destructor puts every class-wide state back.
#include "contents/content_json.h"
#include "contents/content_m.h"
#include "core/ston_base.h"
#include "fluid/fluid_scene.h"
#include "fluid/fluid_stats.h"
#include "fluid/neighbor_search.h"
#include "fluid/ptcl_data.h"
#include "fluid/ptcl_tch_ctrler.h"
#include "platform/compute/compute_device.h"
#include "platform/device/sensors.h"
#include "platform/device/virtual_device.h"
#include "platform/input/input.h"
#include "platform/input/input_hook.h"
#include "platform/scene/engine.h"
#include "platform/scene/time.h"
#include "screen/gyro_m.h"
#include "screen/ptcl_flow_val.h"
#include "screen/sc_size_m.h"
#include "shaders/cpu/cpu_programs.h"

#include <memory>
#include <string>
#include <vector>

struct FluidWorldConfig {
    int width = 1080, height = 2400;
    float dpi = 420.f;
    int orientation = 0;
    EnumParticleCnt particles = EnumParticleCnt::NUM_4K;
    std::string content;  // id; "" = the first content
    std::shared_ptr<ContentPackList> contents;
    uint32_t seed = 1;
    int threads = 2;   // compute threads (0 = one per hardware thread)
    double hz = 60.0;  // frames per second of the virtual clock
};

class FluidTestWorld {
public:
    explicit FluidTestWorld(const FluidWorldConfig& c = {}) {
        // Make the pool once with the wanted size rather than replacing a fresh default one.
        if (!pf::ComputeDevice::IsInitialized())
            pf::ComputeDevice::Init({pf::ComputeBackendKind::Cpu, c.threads});
        else if (pf::ComputeDevice::threadCount() != c.threads)
            pf::ComputeDevice::SetThreadCount(c.threads);
        shaders::RegisterCpuPrograms();
        pf::EngineConfig ec;
        clock = std::make_shared<pf::VirtualClock>(1.0 / c.hz);
        ec.clock = clock;
        hz = c.hz;
        ec.seed = c.seed;
        pf::Engine::Init(ec);
        // Readbacks arrive as in the program: at the start of the next frame.
        pf::Engine::AddHook(pf::EnginePhase::PreUpdate, [] { pf::ComputeDevice::PumpReadbacks(); });
        pf::Time::SetMaximumDeltaTime(100.f);
        StonBase::ResetForTests();
        ScSizeM::ResetStatics();
        pf::Input::Reset();
        pf::InstallInputHook();
        pf::VirtualDeviceConfig dev;
        dev.width = c.width;
        dev.height = c.height;
        dev.dpi = c.dpi;
        dev.orientation = c.orientation;
        pf::VirtualDevice::Install(dev);
        ContentM::s_fallbackLastContID = c.content;
        PtclFlowVal::s_fallbackTilt = 1.f;
        FluidSceneConfig sc;
        sc.particles = c.particles;
        sc.contents = c.contents;
        scene = BuildFluidScene(nullptr, sc);
    }
    ~FluidTestWorld() {
        pf::Engine::Shutdown();
        StonBase::ResetForTests();
        ScSizeM::ResetStatics();
        FluidSPH::EvtMakeSE.Reset();
        ContentM::EvtContentPicked.Reset();
        ContentM::s_fallbackLastContID.clear();
        pf::Input::Reset();
        pf::VirtualDevice::Uninstall();
        pf::Screen::Reset();
        pf::Sensors::Reset();
        pf::DeviceInfo::Reset();
    }
    FluidTestWorld(const FluidTestWorld&) = delete;
    FluidTestWorld& operator=(const FluidTestWorld&) = delete;

    void Run(int frames) {
        for (int i = 0; i < frames; ++i) pf::Engine::Step();
    }
    void RunSeconds(double s) { Run(Frames(s)); }
    int Frames(double s) const { return int(s * hz + 0.5); }

    FluidSPH* fluid() const { return scene.fluid; }
    std::vector<PtclDataStruct> Particles() const {
        pf::GpuBuffer* b = scene.fluid->BufPtcl();
        return b ? b->GetData<PtclDataStruct>() : std::vector<PtclDataStruct>{};
    }
    std::vector<float> Sound() const {
        pf::GpuBuffer* b = scene.fluid->BufForCPU();
        return b ? b->GetData<float>() : std::vector<float>{};
    }
    FluidSnapshotStats Stats() const { return ComputeFluidStats(Particles(), Sound(), ScSizeM::SimAreaHalf); }

    // From the next frame on, the clock runs at `rate` frames per second.
    void SetHz(double rate) {
        hz = rate;
        clock->SetStep(1.0 / rate);
    }

    FluidScene scene;
    std::shared_ptr<pf::VirtualClock> clock;
    double hz = 60.0;
};

// The particles sorted by identity (the solver keeps them in cell order).
inline std::vector<PtclDataStruct> ById(std::vector<PtclDataStruct> v) {
    std::vector<PtclDataStruct> out(v.size());
    for (const PtclDataStruct& p : v)
        if (p.ptclIdx < out.size()) out[p.ptclIdx] = p;
    return out;
}
