/*
 * Turns argv into AppOptions and tells the caller whether to go on or end with an exit code. The
 * core options and those of the extra adders are registered on one parser before it runs, and each
 * is written straight into the variable it was bound to. A refused value, a help or version
 * request and leftover arguments all end the run, each through its own path: the parser's message,
 * a plainer wording of a refused choice, or a list of unknown arguments with suggestions. The
 * formatter only reshapes option texts for the help page.
 */
#include "app/command_line.h"

#include "slosh/build_settings.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <regex>
#include <string_view>

namespace {

// What the keys do in a window; --help prints it, and the in-app help shows the same list.
constexpr char KEYS_HELP[] =
    "Keys in a window:\n"
    "  mouse drag / click  stir the fluid / burst it\n"
    "  arrow keys, Home    tilt the emulated phone, level it again\n"
    "  R / T               turn the emulated phone clockwise / counter-clockwise\n"
    "  B                   bring back hidden on-screen buttons\n"
    "  ? or F1             show these keys in the app\n"
    "  F12                 save a picture (slosh_shot_NNN.png)\n"
    "  F9                  start / stop recording a clip\n"
    "  Escape              back: close a menu or dialog, else ask to quit\n"
    "  Enter               answer yes to a dialog\n";

// Option texts without the parser's type words: "N" rather than "INT:N", "auto|high" rather than
// "TEXT:{auto,high}", "1..4" rather than "INT:INT in [1 - 4]".
std::string PlainOptionText(std::string t) {
    // For a text of spaces alone the search yields npos, which erases everything, so the empty
    // check must follow this line.
    t.erase(0, t.find_first_not_of(' '));
    if (t.empty()) return t;
    if (const size_t colon = t.find(':'); colon != std::string::npos) {
        const std::string head = t.substr(0, colon);
        // An all-capitals head is the parser's type word and the useful part follows the colon;
        // any other head, such as "desktop|es", is already the text to show, so what follows is
        // dropped.
        const bool typeWord =
            std::all_of(head.begin(), head.end(), [](char c) { return std::isupper(uint8_t(c)); });
        t = typeWord ? t.substr(colon + 1) : head;
    }
    // Matches only when the whole text is a range; anything else passes through unchanged. Static,
    // so the pattern is built once.
    static const std::regex range(R"(^\w+ in \[(\S+) - (\S+)\]$)");
    t = std::regex_replace(t, range, "$1..$2");
    if (t.size() > 2 && t.front() == '{' && t.back() == '}') {
        t = t.substr(1, t.size() - 2);
        std::replace(t.begin(), t.end(), ',', '|');
    }
    // The leading space stripped at the top goes back, because the help page prints this text
    // directly after the option's name.
    return " " + t;
}

class PlainFormatter : public CLI::Formatter {
public:
    std::string make_option_opts(const CLI::Option* opt) const override {
        return PlainOptionText(CLI::Formatter::make_option_opts(opt));
    }
};

// Levenshtein distance (insert, delete or replace one character) kept in a single row. For "hz"
// against "hs" the row goes 0 1 2, then 1 0 1, then 2 1 1, so the result is 1. An empty string
// gives the other's length.
size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diag = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // The old value has to be saved before it is overwritten: it is the diagonal neighbour
            // of the next column.
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

// The known long option closest to `arg` ("--frame" → "--frames"); "" when none is close.
std::string Suggestion(const CLI::App& cli, std::string arg) {
    // Drops an attached value, so "--frame=10" is compared as "--frame".
    arg = arg.substr(0, arg.find('='));
    std::string best;
    // One above the largest distance accepted, since the test below is strict. "--frame" has 7
    // characters: max(2, 7 / 3) + 1 = 3, so up to 2 edits count as close.
    size_t bestDistance = std::max<size_t>(2, arg.size() / 3) + 1;
    for (const CLI::Option* o : cli.get_options()) {
        for (const std::string& name : o->get_lnames()) {
            const std::string known = "--" + name;
            const size_t d = EditDistance(arg, known);
            // A shortened name counts however much is missing, but needs 4 characters, dashes
            // included, or "--" would match every long option. It sets the best distance to 0,
            // after which only another prefix match can replace it.
            const bool prefix = known.rfind(arg, 0) == 0 && arg.size() >= 4;
            if (prefix || d < bestDistance) {
                best = known;
                bestDistance = prefix ? 0 : d;
            }
        }
    }
    return best;
}

// Arguments the parser did not take: each unknown option with the one it probably means.
int ReportExtras(const CLI::App& cli, const std::vector<std::string>& extras) {
    for (const std::string& a : extras) {
        // A lone "-" is reported as a plain argument, not as an option.
        if (a.size() > 1 && a[0] == '-') {
            const std::string near = Suggestion(cli, a);
            if (near.empty())
                std::fprintf(stderr, "slosh: unknown option %s\n", a.c_str());
            else
                std::fprintf(stderr, "slosh: unknown option %s; did you mean %s?\n", a.c_str(), near.c_str());
        } else {
            std::fprintf(stderr, "slosh: unexpected argument \"%s\"\n", a.c_str());
        }
    }
    std::fprintf(stderr, "Run with --help for the options.\n");
    return static_cast<int>(CLI::ExitCodes::ExtrasError);
}

// A choice the parser refused ("--gl: Check vulkan value in {desktop->0,es->1} OR {0,1} FAILED")
// said in words: "--gl: expected desktop or es, not \"vulkan\"". "" when `e` is no such refusal.
std::string PlainChoiceError(const CLI::App& cli, const CLI::ParseError& e) {
    // Depends on the wording of the parser's message; if that wording differs, nothing matches and
    // the parser's own text is shown instead.
    static const std::regex refusal(R"(^(--[\w-]+): Check (.*?) value in \{.*FAILED$)");
    std::smatch m;
    const std::string what = e.what();
    if (!std::regex_match(what, m, refusal)) return {};
    const CLI::Option* o = cli.get_option_no_throw(m[1].str());
    if (!o) return {};
    // The type name starts with the option's own type text and the validators' descriptions follow
    // a colon, so this keeps "desktop|es". Without a bar there is no list of words to offer.
    const std::string choices = o->get_type_name().substr(0, o->get_type_name().find(':'));
    if (choices.find('|') == std::string::npos) return {};
    std::string words;
    size_t from = 0;
    // The last word moves `from` past the end, which both picks " or " and stops the loop: "a|b|c"
    // becomes "a, b or c".
    for (size_t bar = choices.find('|'); from <= choices.size(); bar = choices.find('|', from)) {
        const std::string one =
            choices.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
        from = bar == std::string::npos ? choices.size() + 1 : bar + 1;
        words += words.empty() ? one : (from > choices.size() ? " or " : ", ") + one;
    }
    return m[1].str() + ": expected " + words + ", not \"" + m[2].str() + "\"";
}

}  // namespace

const char* KeysHelpText() {
    return KEYS_HELP;
}

ParseOutcome ParseCommandLine(int argc, const char* const* argv, AppOptions& out,
                              const std::vector<OptionAdder>& extra) {
    CLI::App cli{"Slosh: a fluid toy.", "slosh"};
    cli.formatter(std::make_shared<PlainFormatter>());
    cli.footer(KEYS_HELP);
    cli.set_version_flag("--version", std::string("slosh ") + slosh::build::kAppVersion,
                         "Print the version and exit");
    // Unknown arguments are collected instead of thrown, so that ReportExtras can name them all at
    // once.
    cli.allow_extras();
    cli.add_flag("--headless", out.headless,
                 "Run without a window, on a virtual clock of --hz frames per second");
    cli.add_option("--hz", out.hz, "Frames per second of the headless virtual clock (default 60)")
        ->check(CLI::Range(1, 1000))
        ->option_text("N");
    cli.add_option("--frames", out.frames, "Run N frames, then quit the way the app quits")
        ->check(CLI::Validator(
            [](const std::string& s) {
                // The whole text must be consumed and fit an int: "10x", "1.5" and an overflowing
                // number are refused. So is 0, which in AppOptions means no limit. An empty result
                // tells the parser the value is valid.
                int n = 0;
                const auto r = std::from_chars(s.data(), s.data() + s.size(), n);
                return r.ec == std::errc{} && r.ptr == s.data() + s.size() && n >= 1
                           ? std::string()
                           : "expected a whole number, at least 1";
            },
            "N"))
        ->option_text("N");
    // Set through a function so that the optional stays empty unless the option is given; "--seed
    // 0" is therefore a real seed, distinct from asking for a fresh one.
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
    // Must come before the parse, or the features' options would be reported as unknown. The
    // variables they bind must live at least until it ends.
    for (const OptionAdder& add : extra)
        if (add) add(cli);

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (const std::string plain = PlainChoiceError(cli, e); !plain.empty()) {
            std::fprintf(stderr, "slosh: %s\nRun with --help for the options.\n", plain.c_str());
            return {true, e.get_exit_code()};
        }
        // Help and version requests arrive as exceptions too; exit() prints the fitting text and
        // returns 0 for them, or the error's code otherwise.
        return {true, cli.exit(e)};
    }
    if (!cli.remaining().empty()) return {true, ReportExtras(cli, cli.remaining())};
    return {};
}
