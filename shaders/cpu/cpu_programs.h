#pragma once
// The CPU backend's implementation of the fluid's compute programs (names and kernels in
// shaders/program_names.h). RegisterCpuPrograms() registers them with the ComputeDevice; call it
// once at start-up, before any ComputeProgram is made from them (idempotent: test fixtures call
// it in SetUp). Parameter and buffer names are the ones the fluid components set (see each
// program's file).
#include "shaders/program_names.h"

namespace shaders {

void RegisterCpuPrograms();

}  // namespace shaders
