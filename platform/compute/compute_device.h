#pragma once
// ComputeDevice: the process-wide compute facility. It owns the active backend and the registry
// of programs (by name) that ComputeProgram instances are made from.
//
// Lifecycle: the first use creates the CPU backend with one thread per hardware thread, so tests
// need no set-up. Init(config) replaces the backend (e.g. the program's --threads N); Shutdown()
// frees every buffer, texture and pending readback (buffers still held become invalid). The
// program registry survives Shutdown: programs register once per process (shaders/cpu has
// RegisterCpuPrograms(), idempotent).
//
// Readbacks: the frame loop calls PumpReadbacks() once per frame, at the start of the frame
// (engine hook before Update). A readback requested during a frame is delivered by the pump of
// the NEXT frame — never in the frame that asked — with the content as of its position in the
// dispatch order.
// Threading: everything here is main-thread only; backends may use workers behind Dispatch.
#include "platform/compute/compute_backend.h"
#include "platform/compute/compute_types.h"

#include <memory>
#include <string_view>

namespace pf {

enum class ComputeBackendKind : uint8_t { Cpu };

struct ComputeConfig {
    ComputeBackendKind backend = ComputeBackendKind::Cpu;
    int threadCount = 0;  // CPU backend: 0 = hardware threads; the caller thread counts as one
};

class ComputeDevice {
public:
    static void Init(const ComputeConfig& config = {});
    // Replaces the backend with one made by the caller (the GL backend needs a GL context, which
    // this layer does not know how to make). Buffers of the previous backend become invalid.
    static void Init(std::unique_ptr<ComputeBackend> backend);
    static void Shutdown();
    static bool IsInitialized();
    static ComputeBackend& backend();  // initialises with defaults on first use

    static void SetThreadCount(int threads);  // 0 = hardware threads; keeps buffers and programs
    static int threadCount();
    static int hardwareThreads();

    static void PumpReadbacks();
    static int pendingReadbacks();

    // Adds or replaces a program. The registry keeps the description at a stable address for
    // the life of the process (a replaced description stays alive for programs already made).
    static void RegisterProgram(ProgramDesc desc);
    static const ProgramDesc* FindProgram(std::string_view name);
};

}  // namespace pf
