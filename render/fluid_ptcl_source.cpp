/*
 * Picks the particle buffer to draw and limits the count to the records it holds.
 */
#include "render/fluid_ptcl_source.h"

#include "fluid/fluid_sph.h"
#include "platform/compute/gpu_buffer.h"

#include <algorithm>

const pf::GpuBuffer* CurrentPtclBuffer(const pf::Handle<FluidSPH>& solver, const pf::GpuBuffer* fallback,
                                       int& count) {
    const FluidSPH* fluid = solver.Get();
    // A solver without a buffer gives null and 0; the fallback is not tried.
    const pf::GpuBuffer* buf = fluid ? fluid->BufPtcl() : fallback;
    count = buf && buf->IsValid() ? buf->count() : 0;
    if (fluid && buf) count = std::min(fluid->PtclCnt(), count);
    return buf;
}
