// The solver program's batch runner: a force pass followed by an integration runs as one pass,
// group by group, each group moving its particles straight after the force pass has pushed them.
//
// Why that leaves the bits of the two dispatches one by one: a group's integration reads the
// forces of its own particles only, which the same group's force pass has just written, and the
// force pass never reads anything the integration writes (checked below, byte range by byte
// range). It saves a barrier a sub-step, and a group's particles are still in the core's cache
// when they move. Anything the check cannot prove runs one dispatch at a time.
#include "platform/compute/cpu/cpu_kernel.h"
#include "platform/compute/cpu/worker_pool.h"
#include "shaders/cpu/fluid_kernels.h"

#include <initializer_list>

namespace shaders::fluid_kernels {

namespace {

// The buffer slots of the two kernels, in the order fluid_cs.cpp declares them.
enum ForceSlot : uint32_t { kForceAround, kForcePtcl, kForceDensity, kForcePressure, kForceOut, kForceSlots };
enum MoveSlot : uint32_t {
    kMovePtcl,
    kMoveDensity,
    kMoveForce,
    kMoveOut,
    kMoveTouches,
    kMoveSound,
    kMoveSlots
};

bool Overlap(const pf::CpuBufferView& a, const pf::CpuBufferView& b) {
    const std::byte *a1 = a.data + size_t(a.count) * a.stride, *b1 = b.data + size_t(b.count) * b.stride;
    return a.data && b.data && a.data < b1 && b.data < a1;
}

bool SameView(const pf::CpuBufferView& a, const pf::CpuBufferView& b) {
    return a.data == b.data && a.stride == b.stride && a.count == b.count;
}

bool IsKernel(const pf::CpuDispatch& d, const pf::ProgramDesc* program, int kernel) {
    return d.program == program && d.kernel == kernel && d.ctx.groups[1] == 1 && d.ctx.groups[2] == 1;
}

// Whether move (an integration) may run group by group right behind push (a force pass).
bool Fusable(const pf::CpuDispatch& push, const pf::CpuDispatch& move) {
    if (push.bufferCount < kForceSlots || move.bufferCount < kMoveSlots ||
        push.ctx.groups[0] != move.ctx.groups[0])
        return false;
    const pf::CpuBufferView* f = push.ctx.buffers;
    const pf::CpuBufferView* m = move.ctx.buffers;
    // The forces reach the integration only through the one buffer, element by element.
    if (!SameView(f[kForceOut], m[kMoveForce]) && Overlap(f[kForceOut], m[kMoveForce])) return false;
    for (uint32_t read : {kMovePtcl, kMoveDensity, kMoveTouches})
        if (Overlap(f[kForceOut], m[read])) return false;
    // Nothing the integration writes is seen by any force group.
    for (uint32_t written : {kMoveOut, kMoveSound})
        for (uint32_t k = 0; k < kForceSlots; ++k)
            if (Overlap(m[written], f[k])) return false;
    return true;
}

struct Fused {
    pf::CpuKernelFn push, move;
    const pf::CpuKernelContext *pushCtx, *moveCtx;
};

void RunFused(void* user, uint32_t begin, uint32_t end) {
    const Fused& f = *static_cast<const Fused*>(user);
    for (uint32_t g = begin; g < end; ++g) {
        f.push(*f.pushCtx, g, 0, 0);
        f.move(*f.moveCtx, g, 0, 0);
    }
}

}  // namespace

size_t RunFluidBatch(std::span<const pf::CpuDispatch> queue, pf::WorkerPool& pool) {
    if (queue.size() < 2) return 0;
    const pf::CpuDispatch &push = queue[0], &move = queue[1];
    const pf::ProgramDesc* program = push.program;
    if (!program || !IsKernel(push, program, kForceKernel) ||
        !(IsKernel(move, program, kIntegrateKernel) || IsKernel(move, program, kIntegrateWithColourKernel)) ||
        !Fusable(push, move))
        return 0;
    Fused f{program->kernels[size_t(push.kernel)].cpu, program->kernels[size_t(move.kernel)].cpu, &push.ctx,
            &move.ctx};
    const uint32_t groups = push.ctx.groups[0];
    if (groups == 0) return 0;
    pool.ParallelFor(groups, 0, &RunFused, &f, int(groups));
    return 2;
}

}  // namespace shaders::fluid_kernels
