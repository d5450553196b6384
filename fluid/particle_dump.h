#pragma once
// The particles as CSV, for measuring a run from outside (--dump-particles FILE.csv): a header
// row "x,y,vx,vy,density,material", then one line per particle in the solver's order, positions
// in simulation units, velocities in units per second, the density of the last solver step.
// Written atomically (a half-written file never stands in for a dump); false, with `error` set,
// when it cannot be written. Main thread only; reads the particles back synchronously, so it is
// meant for the end of a run.
#include "fluid/ptcl_data.h"

#include <span>
#include <string>

std::string ParticlesCsv(std::span<const PtclDataStruct> ptcls);
bool WriteParticlesCsv(const std::string& path, std::span<const PtclDataStruct> ptcls, std::string& error);
// The solver's current particles (none when it has no buffers) to `path`.
bool DumpParticles(const std::string& path, std::string& error);
