/*
 * Reads the solver's particles back, formats them as CSV text in memory and hands the whole text
 * to a single atomic write.
 */
#include "fluid/particle_dump.h"

#include "fluid/fluid_sph.h"
#include "platform/compute/gpu_buffer.h"
#include "platform/storage/file_io.h"

#include <fmt/format.h>

#include <iterator>
#include <vector>

std::string ParticlesCsv(std::span<const PtclDataStruct> ptcls) {
    std::string out = "x,y,vx,vy,density,material\n";
    // Reserves about 64 characters a row to limit regrowth; longer rows still fit, as the string
    // grows when needed.
    out.reserve(out.size() + ptcls.size() * 64);
    // Shortest round-trip digits: the file reads back to the very floats the solver held.
    for (const PtclDataStruct& p : ptcls)
        fmt::format_to(std::back_inserter(out), "{},{},{},{},{},{}\n", p.pos.x, p.pos.y, p.velocity.x,
                       p.velocity.y, p.preDensity, p.matIdx);
    return out;
}

bool WriteParticlesCsv(const std::string& path, std::span<const PtclDataStruct> ptcls, std::string& error) {
    // The error text is touched only on failure.
    if (pf::WriteFileAtomic(path, ParticlesCsv(ptcls), 0644)) return true;
    error = "cannot write " + path;
    return false;
}

bool DumpParticles(const std::string& path, std::string& error) {
    FluidSPH* f = FluidSPH::ST();
    pf::GpuBuffer* buf = f ? f->BufPtcl() : nullptr;
    // Without a solver or valid buffer the list is empty, so the file holds just the header row
    // and the dump still succeeds.
    const std::vector<PtclDataStruct> ptcls =
        buf && buf->IsValid() ? buf->GetData<PtclDataStruct>() : std::vector<PtclDataStruct>{};
    return WriteParticlesCsv(path, ptcls, error);
}
