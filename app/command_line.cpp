#include "app/command_line.h"

#include <CLI/CLI.hpp>

#include <charconv>

ParseOutcome ParseCommandLine(int argc, const char* const* argv, AppOptions& out,
                              const std::vector<OptionAdder>& extra) {
    CLI::App cli{"Slosh: a fluid toy.", "slosh"};
    cli.add_flag("--headless", out.headless,
                 "Run without a window, on a virtual clock of --hz frames per second");
    cli.add_option("--hz", out.hz, "Frames per second of the headless virtual clock (default 60)")
        ->check(CLI::Range(1, 1000))
        ->option_text("N");
    cli.add_option("--frames", out.frames, "Run N frames, then quit the way the app quits")
        ->check(CLI::Validator(
            [](const std::string& s) {
                int n = 0;
                const auto r = std::from_chars(s.data(), s.data() + s.size(), n);
                return r.ec == std::errc{} && r.ptr == s.data() + s.size() && n >= 1
                           ? std::string()
                           : "expected a whole number, at least 1";
            },
            "N"))
        ->option_text("N");
    cli.add_option_function<uint32_t>(
           "--seed", [&out](const uint32_t& s) { out.seed = s; }, "Seed of the random source")
        ->option_text("S");
    // An empty folder would quietly mean the default one: a script that builds the path from an
    // unset variable would read and change the user's own preferences.
    cli.add_option("--data-dir", out.dataDir,
                   "The private data folder (default: $XDG_DATA_HOME/slosh or ~/.local/share/slosh)")
        ->check(
            CLI::Validator([](const std::string& s) { return s.empty() ? "must not be empty" : ""; }, "DIR"))
        ->option_text("DIR");
    cli.add_flag("--dump-prefs", out.dumpPrefs,
                 "Print the stored preferences record as JSON and exit (does not count a launch)");
    for (const OptionAdder& add : extra)
        if (add) add(cli);

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return {true, cli.exit(e)};
    }
    return {};
}
