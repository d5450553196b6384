// slosh: the fluid toy. Parses the command line, lets the features plug in and hands over to
// AppRunner.
#include "app/app_runner.h"
#include "app/command_line.h"
#include "app/features.h"
#include "platform/device/heap_tuning.h"

int main(int argc, char** argv) {
    pf::KeepHeapCompact();  // a screen saver runs for days: hold the heap flat
    std::vector<OptionAdder> adders;
    AddFeatureOptions(adders);
    AppOptions options;
    if (const ParseOutcome r = ParseCommandLine(argc, argv, options, adders); r.exit) return r.code;
    AppRunner runner(options);
    InstallFeatures(runner);
    return runner.Run();
}
