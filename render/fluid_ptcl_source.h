#pragma once
// Which particle buffer the drawer reads: the solver's current one (and its particle count)
// when there is a solver, else the explicit source (all of its records). Kept in a file of its
// own so the drawing code never includes the compute headers next to the GL ones.
#include "platform/scene/object.h"

class FluidSPH;
namespace pf {
class GpuBuffer;
}

const pf::GpuBuffer* CurrentPtclBuffer(const pf::Handle<FluidSPH>& solver, const pf::GpuBuffer* fallback,
                                       int& count);
