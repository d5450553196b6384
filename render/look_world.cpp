/*
 * Brings up the engine, the process-wide statics, a virtual device, a headless renderer and the
 * scene, in that order, and takes them down again in the destructor. The simulation moves only
 * through Engine::Step, so Run and RunRendered alone advance it, while Capture draws the state as
 * it stands. Since the engine and those statics are shared by the whole process, a second world
 * alive at the same time would reset the first one's state.
 */
#include "render/look_world.h"

#include "contents/content_m.h"
#include "core/ston_base.h"
#include "platform/compute/compute_device.h"
#include "platform/compute/gl/gl_backend.h"
#include "platform/device/device_info.h"
#include "platform/device/screen.h"
#include "platform/device/sensors.h"
#include "platform/device/virtual_device.h"
#include "platform/gfx/screenshot.h"
#include "platform/gfx/shader.h"
#include "platform/input/input.h"
#include "platform/input/input_hook.h"
#include "platform/scene/clock.h"
#include "platform/scene/engine.h"
#include "platform/scene/time.h"
#include "screen/ptcl_flow_val.h"
#include "screen/sc_size_m.h"
#include "shaders/cpu/cpu_programs.h"

LookWorld::LookWorld(const LookWorldConfig& c) {
    pf::EngineConfig ec;
    // Each Step adds 1/60 s however long it really takes, so 60 steps are one simulated second on
    // any machine.
    ec.clock = std::make_shared<pf::VirtualClock>(1.0 / 60.0);
    ec.seed = c.seed;
    pf::Engine::Init(ec);
    StonBase::ResetForTests();
    ScSizeM::ResetStatics();
    pf::Shader::ResetGlobals();
    pf::Input::Reset();
    pf::InstallInputHook();
    shaders::RegisterCpuPrograms();
    pf::VirtualDeviceConfig dev;
    dev.width = c.width;
    dev.height = c.height;
    pf::VirtualDevice::Install(dev);
    PtclFlowVal::s_fallbackTilt = 1.f;

    RenderRuntime::Config rc;
    rc.headless = true;
    rc.width = c.width;
    rc.height = c.height;
    rc.installHook = c.renderHook;
    rc.es = c.es;
    _render = RenderRuntime::Create(rc, &_error);
    // The GL compute backend uses the renderer's context, so it is tried only once the renderer
    // exists. If it fails, _gpu stays false and the renderer is kept.
    if (c.gpuCompute && _render) {
        std::unique_ptr<pf::GlBackend> gl = pf::GlBackend::Create(&_error);
        _gpu = gl != nullptr;
        if (gl) pf::ComputeDevice::Init(std::move(gl));
    }

    // Built last, when the compute device has been settled, and built even if no renderer could be
    // made.
    _parts = BuildLookScene({c.particles, c.content, c.threads});
}

LookWorld::~LookWorld() {
    if (_render) _render->Finish();
    if (_gpu) pf::ComputeDevice::Shutdown();  // its GL names go while the context is there
    _render.reset();
    pf::Engine::Shutdown();
    StonBase::ResetForTests();
    ScSizeM::ResetStatics();
    ContentM::EvtContentPicked.Reset();
    ContentM::s_fallbackLastContID.clear();
    pf::Input::Reset();
    pf::VirtualDevice::Uninstall();
    pf::Screen::Reset();
    pf::Sensors::Reset();
    pf::DeviceInfo::Reset();
}

void LookWorld::Run(int frames) {
    for (int i = 0; i < frames; ++i) pf::Engine::Step();
}

void LookWorld::RunRendered(int frames) {
    for (int i = 0; i < frames; ++i) {
        pf::Engine::Step();
        if (_render) _render->RenderNow();
    }
}

pf::Image LookWorld::Capture() {
    if (!_render) return {};
    _render->RenderNow();
    return pf::ReadScreen(_render->device());
}
