// Every page and dialog, in every language, on every device preset held both ways: each label fits
// its box (nothing cut, no word broken inside) and each touch target is at least 48 dp a side.
// The program measures what it shows (--ui-report) and the test reads the report.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/run_program.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kBin = SLOSH_BIN;

// Takes the text before the first space of each line the program lists. A line without a space is
// taken whole, since find then gives npos; an empty line or one that starts with a space is
// skipped. The exit code isn't looked at: a run that lists nothing gives an empty result, and the
// caller's minimum of four stops the test.
std::vector<std::string> DevicePresets() {
    std::vector<std::string> names;
    std::istringstream lines(RunProgram(kBin + " --device list 2>/dev/null").out);
    for (std::string line; std::getline(lines, line);) {
        const std::string name = line.substr(0, line.find(' '));
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

TEST(MenuFit, EveryLabelFitsAndEveryTargetIsLargeEnoughOnEveryDevice) {
    const std::vector<std::string> devices = DevicePresets();
    ASSERT_GE(devices.size(), 4u);
    const fs::path dir = fs::temp_directory_path() / ("slosh_menu_fit_" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (const std::string& device : devices) {
        for (const int orientation : {1, 3}) {
            const std::string where = device + " held " + (orientation == 1 ? "upright" : "sideways");
            // Each run writes a report of its own, named like phone-hd1.json and phone-hd3.json,
            // while the data folder is shared by all the runs.
            const fs::path report = dir / (device + std::to_string(orientation) + ".json");
            const ProgramRun run =
                RunProgram(kBin + " --headless --mute --particles 4096 --debug --device " + device +
                           " --orientation " + std::to_string(orientation) + " --data-dir '" +
                           (dir / "data").string() + "' --ui-report '" + report.string() + "' 2>&1");
            ASSERT_EQ(run.code, 0) << where << "\n" << run.out;
            std::ifstream in(report);
            // Exceptions are off, so a missing or broken report comes back as a discarded value
            // and fails the next check.
            const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
            ASSERT_FALSE(j.is_discarded()) << where;

            // A set counts a page once however many labels it has. The size checks after the loop
            // catch a report that lacks a language or a page; the per-label checks alone would let
            // an empty list pass.
            std::map<std::string, std::set<std::string>> pagesPerLang;
            for (const auto& l : j["labels"]) {
                pagesPerLang[l["lang"]].insert(l["page"].get<std::string>());
                EXPECT_TRUE(l["fits"].get<bool>())
                    << where << ", " << l["lang"] << " " << l["page"] << ": \""
                    << l["text"].get<std::string>() << "\" does not fit its " << l["w"] << " x " << l["h"]
                    << " box (" << l["path"] << ")";
            }
            EXPECT_EQ(pagesPerLang.size(), 9u) << where << ": every language was shown";
            for (const auto& [lang, pages] : pagesPerLang)
                EXPECT_EQ(pages.size(), 8u) << where << ", " << lang << ": four pages and four dialogs";

            std::set<std::string> pagesWithTargets;
            for (const auto& t : j["targets"]) {
                pagesWithTargets.insert(t["page"].get<std::string>());
                const double w = t["w_dp"], h = t["h_dp"];
                // The smaller side decides, so 60 x 47.5 fails. The margin of 0.01 absorbs
                // rounding: 47.995 passes and 47.98 doesn't.
                EXPECT_GE(std::min(w, h), 48.0 - 0.01)
                    << where << ", " << t["page"] << ": " << t["path"] << " is " << w << " x " << h << " dp";
            }
            EXPECT_EQ(pagesWithTargets.size(), 8u) << where;
        }
    }
    fs::remove_all(dir);
}

}  // namespace
