// slosh_motion_figures: how much a touch shows, look by look (motion_metrics.h says how it is
// measured). It prints one table row a look and writes contact sheets of rest, mid-drag, 0.3 s
// and 1 s after the lift: at phone size (sheet_phone.png) and 1:1 around the middle of the
// screen (sheet_1to1.png).
#include "platform/gfx/image.h"
#include "tools/motion_figures/motion_metrics.h"
#include "tools/thumbnails/picture_ops.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    CLI::App app{"How much a touch shows on every look: figures and contact sheets"};
    std::string slosh = "slosh", out = "motion", size = "1080x2400", looks, scripts = "tests/scripts", extra;
    int seed = 1;
    app.add_option("--slosh", slosh, "The program to run");
    app.add_option("--out", out, "Folder for the runs and the sheets");
    app.add_option("--size", size, "Screen size of the runs, WxH");
    app.add_option("--looks", looks, "Comma-separated content ids (default: every shipped look)");
    app.add_option("--scripts", scripts, "Folder of drag_late.json and tap_center_late.json");
    app.add_option("--seed", seed, "Seed of every run");
    app.add_option("--args", extra, "More options for every run (e.g. \"--compute gpu\")");
    CLI11_PARSE(app, argc, argv);

    std::vector<std::string> ids;
    // Splits the list at commas and drops empty pieces. A failed find gives npos, which min turns
    // into the end of the string, so the last piece needs no comma after it. "Water,,Lava" (11
    // characters) gives Water for 0..5, nothing at 6, Lava for 7..11, then s becomes 12 and the
    // loop ends.
    for (size_t s = 0; s <= looks.size();) {
        const size_t e = std::min(looks.find(',', s), looks.size());
        if (e > s) ids.push_back(looks.substr(s, e - s));
        s = e + 1;
    }
    // Also reached when --looks holds nothing but commas.
    if (ids.empty())
        ids = {"Water", "Lava", "Candy", "Sapphire", "Rainbow", "Aurora", "Forest", "Sand", "Sunset", "Mono"};

    std::vector<pf::Image> phone, full;
    std::printf("| look | drag +0.3 s | drag +1.0 s | tap +0.2 s | median |\n|---|---|---|---|---|\n");
    // Filled by position, so the order must follow the fields of RunConfig; several neighbours are
    // strings, and swapping two would still compile.
    motion::RunConfig cfg{slosh, scripts, size, seed, extra};
    for (const std::string& id : ids) {
        std::string error;
        const auto f = motion::MeasureLook(cfg, id, (std::filesystem::path(out) / id).string(), &error);
        // A look that fails keeps its row in the table, sends the reason to stderr and adds no
        // shots to the sheets; the remaining looks still run and the exit status stays 0.
        if (!f) {
            std::printf("| %s | no pictures | | | |\n", id.c_str());
            std::fprintf(stderr, "%s\n", error.c_str());
            continue;
        }
        std::printf("| %s | %.1f | %.1f | %.1f | %.0f |\n", id.c_str(), f->drag03, f->drag10, f->tap02,
                    f->median);
        // A look takes three full runs, so its row is pushed out at once even when stdout is a
        // pipe or a file.
        std::fflush(stdout);
        for (const pf::Image& img : f->shots) {
            phone.push_back(thumbs::Downscale(img, 270, 600));
            // The cut has the phone sheet's cell size but keeps the run's own pixels. At 1080x2400
            // it starts at (405, 900); a picture smaller than 270x600 is taken whole along that
            // side, so the offsets never go negative.
            const int cw = std::min(img.width, 270), ch = std::min(img.height, 600);
            full.push_back(thumbs::Crop(img, (img.width - cw) / 2, (img.height - ch) / 2, cw, ch));
        }
    }
    // Both lists grow together, four shots a look, so testing one covers the other.
    if (!phone.empty()) {
        const std::filesystem::path o(out);
        pf::SavePng((o / "sheet_phone.png").string(), thumbs::ContactSheet(phone, 8, 6));
        pf::SavePng((o / "sheet_1to1.png").string(), thumbs::ContactSheet(full, 8, 6));
    }
    return 0;
}
