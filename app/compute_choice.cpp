/*
 * Settles whether the fluid's kernels run on the GPU or the CPU, and installs the GL backend for
 * the GPU. Start gets a GL renderer name from the device it is handed or from one it makes,
 * DecideCompute judges the choice by that name, and PrepareKernels can still turn a GPU decision
 * back to the CPU. The CPU outcome installs nothing here, so _gpu also tells Shutdown whether
 * there is a backend to release.
 */
#include "app/compute_choice.h"

#include "platform/compute/compute_device.h"
#include "platform/compute/gl/gl_backend.h"
#include "platform/gfx/gfx_device.h"
#include "shaders/cpu/cpu_programs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

namespace {

constexpr const char* kKernelPrograms[] = {shaders::GRID_PROGRAM, shaders::SORT_PROGRAM,
                                           shaders::FLUID_PROGRAM, shaders::ROTATION_PROGRAM};

// Looks for a render node: "renderD128" counts, "card0" does not. With the error code, a missing
// /dev/dri gives an empty listing, hence false, instead of an exception.
bool HasGpuDeviceNode() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
        if (e.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}

// Builds every kernel up front, so a context that cannot run one falls back before any buffer
// exists rather than mid-run (and the first frame does not stall on compiles).
bool PrepareKernels(pf::GlBackend& gl, std::string& error) {
    shaders::RegisterCpuPrograms();
    for (const char* name : kKernelPrograms) {
        const pf::ProgramDesc* desc = pf::ComputeDevice::FindProgram(name);
        if (!desc || !gl.Prepare(*desc)) {
            error = desc ? gl.lastError() : std::string("no program ") + name;
            return false;
        }
    }
    return true;
}

}  // namespace

void AddComputeOptions(CLI::App& app, ComputeOptions& opts) {
    const std::map<std::string, ComputeChoice> names{
        {"cpu", ComputeChoice::Cpu}, {"gpu", ComputeChoice::Gpu}, {"auto", ComputeChoice::Auto}};
    app.add_option("--compute", opts.choice,
                   "Where the fluid runs: cpu, gpu, or auto (gpu on a hardware GPU)")
        ->transform(CLI::CheckedTransformer(names, CLI::ignore_case))
        ->type_name("cpu|gpu|auto");
}

bool IsSoftwareRenderer(std::string_view rendererName) {
    return pf::GfxDevice::IsSoftwareRendererName(rendererName);
}

ComputeDecision DecideCompute(ComputeChoice choice, const std::optional<std::string>& renderer) {
    switch (choice) {
        case ComputeChoice::Cpu:
            return {false, "asked for"};
        case ComputeChoice::Gpu:
            if (!renderer) return {false, "no GL context with compute shaders"};
            return {true, "asked for, on " + *renderer};
        case ComputeChoice::Auto:
            // Tested first, since the lines below dereference the name.
            if (!renderer) return {false, "auto: no GPU"};
            if (IsSoftwareRenderer(*renderer))
                return {false, "auto: " + *renderer + " is a software renderer"};
            return {true, "auto: " + *renderer};
    }
    return {false, ""};
}

std::string ComputeSetup::Start(const ComputeOptions& opts, pf::GfxDevice* renderDevice, bool es) {
    pf::GfxDevice* device = renderDevice;
    // An explicit gpu tries for a context even without a device node; auto needs the node, and cpu
    // never makes a context.
    const bool wantsProbe =
        opts.choice == ComputeChoice::Gpu || (opts.choice == ComputeChoice::Auto && HasGpuDeviceNode());
    if (!device && wantsProbe) {
        _ownDevice = pf::GfxDevice::Create({.headless = true, .width = 16, .height = 16, .es = es});
        device = _ownDevice.get();
    }
    std::optional<std::string> renderer;
    if (device) renderer = device->rendererName();
    ComputeDecision d = DecideCompute(opts.choice, renderer);
    if (d.gpu) {
        std::string error;
        std::unique_ptr<pf::GlBackend> gl = pf::GlBackend::Create(&error);
        if (gl && PrepareKernels(*gl, error)) {
            pf::ComputeDevice::Init(std::move(gl));
            _gpu = true;
        } else {
            // Replaces the decision so that the printed line gives the reason, which comes from
            // Create or PrepareKernels. A backend that failed to prepare is destroyed at the end
            // of this block, before its context is dropped below.
            d = {false, "the GPU cannot run the kernels (" + error + ")"};
        }
    }
    if (!_gpu) _ownDevice.reset();  // nothing runs on it
    const std::string line = std::string("slosh: compute on ") + (_gpu ? "gpu" : "cpu") + " (" + d.why + ")";
    std::fprintf(stderr, "%s\n", line.c_str());
    return line;
}

// Can be called again: the second time _gpu is false and there is no device left to reset. That
// lets the destructor follow an explicit call.
void ComputeSetup::Shutdown() {
    if (_gpu) pf::ComputeDevice::Shutdown();  // GL names go while their context is still there
    _gpu = false;
    _ownDevice.reset();
}

ComputeSetup::~ComputeSetup() {
    Shutdown();
}
