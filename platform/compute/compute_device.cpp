/*
 * Keeps the process-wide backend and the registered programs together in one function-local state
 * object. Calls that need a backend go through backend(), which creates the default CPU one if
 * there is none, while pumping and counting readbacks leave an absent backend absent. Programs are
 * stored apart from the backend, so replacing or dropping it does not touch them.
 */
#include "platform/compute/compute_device.h"

#include "platform/compute/cpu/cpu_backend.h"

#include <algorithm>
#include <deque>
#include <thread>

namespace pf {

namespace {

struct DeviceState {
    std::unique_ptr<ComputeBackend> backend;
    // Registered descriptions; never erased, so pointers held by programs stay valid.
    std::deque<ProgramDesc> programs;
    std::vector<const ProgramDesc*> byName;  // the current description of each name
};

DeviceState& State() {
    static DeviceState s;
    return s;
}

// Zero and negative counts mean the hardware count; a request such as 1000 is cut to 256.
int ResolveThreads(int threads) {
    return threads > 0 ? std::min(threads, 256) : ComputeDevice::hardwareThreads();
}

}  // namespace

int ComputeDevice::hardwareThreads() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return 1;  // a page without worker threads
#endif
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : int(n);
}

void ComputeDevice::Init(const ComputeConfig& config) {
    // The old backend is destroyed before the new one is built, so the two never hold memory and
    // threads at once.
    Shutdown();
    State().backend = std::make_unique<CpuBackend>(ResolveThreads(config.threadCount));
}

void ComputeDevice::Init(std::unique_ptr<ComputeBackend> backend) {
    Shutdown();
    State().backend = std::move(backend);
}

void ComputeDevice::Shutdown() {
    State().backend.reset();
}

bool ComputeDevice::IsInitialized() {
    return State().backend != nullptr;
}

ComputeBackend& ComputeDevice::backend() {
    if (!State().backend) Init();
    return *State().backend;
}

void ComputeDevice::SetThreadCount(int threads) {
    backend().SetThreadCount(ResolveThreads(threads));
}

int ComputeDevice::threadCount() {
    return backend().threadCount();
}

void ComputeDevice::PumpReadbacks() {
    if (State().backend) State().backend->PumpReadbacks();
}

int ComputeDevice::pendingReadbacks() {
    return State().backend ? State().backend->pendingReadbacks() : 0;
}

void ComputeDevice::RegisterProgram(ProgramDesc desc) {
    DeviceState& s = State();
    // A deque's push_back leaves earlier elements where they are, so the pointers in byName and in
    // existing programs survive; a vector could move them.
    s.programs.push_back(std::move(desc));
    const ProgramDesc* added = &s.programs.back();
    for (auto& p : s.byName) {
        if (p->name == added->name) {
            p = added;
            return;
        }
    }
    s.byName.push_back(added);
}

const ProgramDesc* ComputeDevice::FindProgram(std::string_view name) {
    for (const ProgramDesc* p : State().byName)
        if (p->name == name) return p;
    return nullptr;
}

}  // namespace pf
