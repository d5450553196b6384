#pragma once
// The program's command line. The core options live in AppOptions; a feature that needs options
// of its own passes an OptionAdder that registers them (and the variables they fill) on the
// parser, so this file does not have to know every feature.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

struct AppOptions {
    bool headless = false;         // no window; virtual clock with a fixed step
    int hz = 60;                   // frames per second of that virtual clock
    int frames = 0;                // > 0: quit after that many frames; 0: run until quit
    std::optional<uint32_t> seed;  // random seed; none: a fresh one per run
    std::string dataDir;           // the private data folder; empty: the default
    bool dumpPrefs = false;        // print the stored preferences record and exit
};

using OptionAdder = std::function<void(CLI::App&)>;

struct ParseOutcome {
    bool exit = false;  // true: the program ends now (help shown, or bad arguments)
    int code = 0;       // its exit code
};

// Parses argv into `out`. Help and errors are written to stdout / stderr here; an unknown option
// is named with the known one it most likely means.
ParseOutcome ParseCommandLine(int argc, const char* const* argv, AppOptions& out,
                              const std::vector<OptionAdder>& extra = {});

// What the keys do in a window (the end of --help).
const char* KeysHelpText();
