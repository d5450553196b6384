/*
 * Registers the grid, sort, fluid and rotation programs through a static initialiser, which makes
 * repeated calls do nothing.
 */
#include "shaders/cpu/cpu_programs.h"

#include "shaders/cpu/program_registry.h"

namespace shaders {

void RegisterCpuPrograms() {
    static const bool once = [] {
        RegisterGridProgram();
        RegisterSortProgram();
        RegisterFluidProgram();
        RegisterRotationProgram();
        return true;
    }();
    (void)once;
}

}  // namespace shaders
