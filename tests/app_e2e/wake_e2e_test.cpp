// End to end: every touch leaves a trace a person sees at phone size. The real program runs
// headless from one seed untouched, with the standard drag and with a tap (the scripts'
// drag_late and tap_center_late, once the fluid has settled), and the pictures are compared after
// a blur that hides single beads (tools/motion_figures/motion_metrics.h). Two looks: the dark,
// glossy Water and the matte, light Sand, the two ends of what the looks are made of.
// Set SLOSH_E2E_OUT=DIR to keep the runs' frames there.
#include "tools/motion_figures/motion_metrics.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(WakeE2e, ADragLeavesAGlowThatLingersAndFadesAndATapLeavesARing) {
    const char* keep = std::getenv("SLOSH_E2E_OUT");
    const fs::path root = keep && *keep
                              ? fs::path(keep)
                              : fs::temp_directory_path() / ("slosh_wake_" + std::to_string(::getpid()));
    // Phone size itself: the figures are taken there anyway, and a small screen keeps each run
    // to a few seconds of a software GL.
    const motion::RunConfig cfg{SLOSH_BIN, SLOSH_TEST_SCRIPTS_DIR, "270x600", 1, ""};
    for (const char* look : {"Water", "Sand"}) {
        std::string error;
        const auto f = motion::MeasureLook(cfg, look, (root / look).string(), &error);
        ASSERT_TRUE(f) << error;
        std::printf("%s: drag +0.3 s %.1f, +1 s %.1f, tap +0.2 s %.1f\n", look, f->drag03, f->drag10,
                    f->tap02);
        EXPECT_GE(f->drag03, 12.0) << look << ": the drag's band 0.3 s after the lift";
        EXPECT_GE(f->drag10, 5.0) << look << ": the drag's band 1 s after the lift";
        EXPECT_GE(f->tap02, 10.0) << look << ": around the tap 0.2 s after it";
        // A trail, not a stain: it has faded clearly by the second look.
        EXPECT_LT(f->drag10, f->drag03 * 0.8) << look;
    }
    if (!keep || !*keep) fs::remove_all(root);
}

}  // namespace
