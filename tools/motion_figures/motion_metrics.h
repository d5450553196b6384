#pragma once
// How much a touch shows on a look, measured as a person looking at a phone would see it: the
// program runs headless three times from the same seed (untouched, the standard drag, a tap at
// the centre) keeping every frame, and the touched runs are compared with the untouched one at
// phone size (270 x 600) after a box blur that reaches 8 px each way, where single beads no
// longer count and only what the touch changed over an area does.
//   drag03 / drag10  mean luminance difference (0..255) over the drag's band, 0.3 s and 1 s after
//                    the finger lifts
//   tap02            the same over a disc 150 px across (at phone size) around the tap, 0.2 s
//                    after it
//   median           the median luminance of the untouched picture at phone size
// The scripts are drag_late.json (the standard drag, once the fluid has settled) and
// tap_center_late.json. Runs go to `dir`, one folder each.
#include "platform/gfx/image.h"

#include <optional>
#include <string>
#include <vector>

namespace motion {

struct RunConfig {
    std::string slosh;    // the program
    std::string scripts;  // the folder of the scripts
    std::string size = "1080x2400";
    int seed = 1;
    std::string extra;  // more options for every run
};

struct Figures {
    double drag03 = 0, drag10 = 0, tap02 = 0, median = 0;
    // Rest, mid-drag, 0.3 s and 1 s after the lift, as the runs drew them.
    std::vector<pf::Image> shots;
};

// Runs the three runs of one look side by side; nullopt (and `error`) when one made no pictures.
std::optional<Figures> MeasureLook(const RunConfig& cfg, const std::string& look, const std::string& dir,
                                   std::string* error = nullptr);

}  // namespace motion
