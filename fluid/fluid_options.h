#pragma once
// The command-line options of a fluid run and what they set up:
//   --stats               print the run's figures as one JSON line at the end (FluidStatsCollector)
//   --dump-particles FILE write every particle as CSV at the end (particle_dump.h)
//   --script FILE         replay a JSON timeline of touches, tilts and device changes
//   --particles N         4096, 8192, 16384 or 32768
//   --content ID          the look of this run, not stored (unknown ids are refused; "list")
//   --save-content        store --content as the remembered look as well
//   --size WxH            screen size in pixels of the virtual device
//   --dpi D               its dots per inch (0 = unknown)
//   --orientation 1..4    portrait, upside down, landscape left, landscape right
//   --threads N           compute worker threads (0 = one per hardware thread)
// Use: AddFluidOptions before parsing; ApplyFluidOptions after parsing and after Engine::Init,
// before the main scene is built; ApplyFluidContentOption once the preferences are loaded;
// FluidSceneConfigOf for BuildFluidScene. Main thread only.
#include "fluid/fluid_scene.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <string>
#include <vector>

namespace pf {
class ScriptedInputSource;
}

struct FluidOptions {
    bool stats = false;
    std::string dumpParticles;
    std::string script;
    int particles = 8192;
    std::string content;
    bool saveContent = false;
    std::string size;  // "WxH"; empty = the default phone
    float dpi = -1.f;  // negative = the default
    int orientation = 0;
    int threads = -1;  // negative = leave the compute device as it is
};

void AddFluidOptions(CLI::App& app, FluidOptions& opts);

// What applying the options made; keep it alive for the run (the script source is registered with
// the input while it lives).
struct FluidRun {
    std::unique_ptr<pf::ScriptedInputSource> script;
    ~FluidRun();
    FluidRun();
    FluidRun(FluidRun&&) noexcept;
    FluidRun& operator=(FluidRun&&) noexcept;
};

// Installs the virtual device (size, dpi, orientation over the defaults of a 1080 x 2400, 420 dpi
// phone), sets the compute thread count and loads the script. `installDevice` false leaves the
// screen to a real window (the options that describe the device are then ignored). False, with
// `error` set, when the size does not parse or the script cannot be read; nothing is half applied.
bool ApplyFluidOptions(const FluidOptions& opts, bool installDevice, FluidRun& run, std::string& error);

// Makes --content the look the content manager selects first: for this run only, or stored as the
// last content id with --save-content.
void ApplyFluidContentOption(const FluidOptions& opts);

// The ids of the shipped contents, pack by pack.
std::vector<std::string> BuiltinContentIds();

FluidSceneConfig FluidSceneConfigOf(const FluidOptions& opts);
