#pragma once
// Where the fluid's kernels run: `--compute cpu|gpu|auto`.
//   cpu   the CPU backend (worker threads).
//   gpu   the GL backend on the renderer's context, or on a small headless context of its own
//         when the run draws nothing; when no GL context with compute shaders can be made, or a
//         kernel does not build there, the run says so and stays on the CPU.
//   auto  gpu on a hardware GPU, cpu on a software rasteriser (llvmpipe and kin), where the
//         kernels would be slower than on the CPU threads. Without a GPU device node nothing is
//         probed at all.
// The choice is printed once (standard error). Main thread only; call after the renderer was
// made and before the main scene makes buffers. Shutdown releases the backend, then the context
// it made; the renderer's context must outlive it.
#include <CLI/CLI.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pf {
class GfxDevice;
}

enum class ComputeChoice { Cpu, Gpu, Auto };

struct ComputeOptions {
    ComputeChoice choice = ComputeChoice::Auto;
};

void AddComputeOptions(CLI::App& app, ComputeOptions& opts);

bool IsSoftwareRenderer(std::string_view rendererName);

// The decision for a choice, given the GL renderer's name (none: no context could be made).
struct ComputeDecision {
    bool gpu = false;
    std::string why;
};
ComputeDecision DecideCompute(ComputeChoice choice, const std::optional<std::string>& renderer);

class ComputeSetup {
public:
    // Installs the chosen backend. `renderDevice` is the renderer's device, or null; `es` asks for a
    // GLES 3.1 context when a context of its own is made. Returns the line it printed.
    std::string Start(const ComputeOptions& opts, pf::GfxDevice* renderDevice, bool es);
    void Shutdown();
    ~ComputeSetup();
    bool onGpu() const { return _gpu; }

private:
    std::unique_ptr<pf::GfxDevice> _ownDevice;
    bool _gpu = false;
};
