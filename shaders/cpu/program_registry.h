#pragma once
// Registration entry points of the CPU programs, one per file; cpu_programs.cpp calls them all.
namespace shaders {
void RegisterGridProgram();
void RegisterSortProgram();
void RegisterFluidProgram();
void RegisterRotationProgram();
}  // namespace shaders
