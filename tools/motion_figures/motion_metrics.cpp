/*
 * Turns recorded runs of the program into a few numbers that say how visible a touch is.
 * MeasureLook builds one shell command that plays the untouched, dragged and tapped runs at the
 * same time, waits for them, and loads the PNG frames they leave on disk. Touched and untouched
 * frames of the same instant are then shrunk, reduced to luminance, blurred and compared over the
 * area the finger affected. The times and areas here are tied to the two scripts, so a change to a
 * script needs the matching constants changed too.
 */
#include "tools/motion_figures/motion_metrics.h"

#include "tools/thumbnails/picture_ops.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr int kPhoneW = 270, kPhoneH = 600;
constexpr int kBlurRadius = 8;  // a box reaching 8 px each way: single beads no longer count
constexpr int kHz = 60;
// The standard drag (tests/scripts/drag_late.json: drag.json once the fluid has settled) crosses
// the middle row from 0.2 to 0.8 of the width and lifts at 3.35 s; the tap (tap_center_late.json)
// lifts at 3.1 s.
constexpr double kDragLift = 3.35, kTapLift = 3.1, kMidDrag = 3.2;
// Fractions of the picture. At 270x600 the band takes in columns 54 to 215 and rows 270 to 329.
constexpr float kBandX0 = 0.2f, kBandX1 = 0.8f, kBandHalfH = 0.05f;
constexpr float kTapDisc = 150.f;  // diameter at phone size

struct Luma {
    int w = 0, h = 0;
    std::vector<float> v;
    float at(int x, int y) const { return v[size_t(y) * size_t(w) + size_t(x)]; }
};

// Rec. 709 weights applied straight to the stored bytes, without linearising, so the result stays
// on the 0..255 scale that the figures are given in.
Luma LumaOf(const pf::Image& img) {
    Luma l{img.width, img.height, std::vector<float>(size_t(img.width) * size_t(img.height))};
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = img.pixel(x, y);
            l.v[size_t(y) * size_t(img.width) + size_t(x)] = 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
        }
    return l;
}

// Averages just the pixels that lie inside the picture, so borders are not darkened: with r = 8 a
// corner takes 81 samples and an inner pixel 289. It reads from the input and writes to a copy,
// because blurring in place would feed blurred values back in.
Luma BoxBlur(const Luma& in, int r) {
    Luma out = in;
    for (int y = 0; y < in.h; ++y)
        for (int x = 0; x < in.w; ++x) {
            float sum = 0.f;
            int n = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= in.w || sy >= in.h) continue;
                    sum += in.at(sx, sy);
                    ++n;
                }
            out.v[size_t(y) * size_t(in.w) + size_t(x)] = sum / float(n);
        }
    return out;
}

// Shrinking comes first so that the blur radius counts phone pixels whatever the size of the run;
// on a 1080 wide run 8 of them cover 32 original pixels.
Luma PhoneLuma(const pf::Image& img) {
    return BoxBlur(LumaOf(thumbs::Downscale(img, kPhoneW, kPhoneH)), kBlurRadius);
}

// The loop bounds come from a, so b must have the same size. An area that holds no pixel gives 0
// instead of a division by zero.
template <class Inside>
double MeanAbsDiff(const Luma& a, const Luma& b, Inside inside) {
    double sum = 0.0;
    long n = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x)
            if (inside(x, y)) {
                sum += std::abs(a.at(x, y) - b.at(x, y));
                ++n;
            }
    return n ? sum / double(n) : 0.0;
}

double BandDiff(const Luma& a, const Luma& b) {
    return MeanAbsDiff(a, b, [&](int x, int y) {
        const float fx = (float(x) + 0.5f) / float(a.w), fy = (float(y) + 0.5f) / float(a.h);
        return fx >= kBandX0 && fx <= kBandX1 && std::abs(fy - 0.5f) <= kBandHalfH;
    });
}

// Tests pixel centres against the squared radius: a quarter of 150 squared is 5625, or 75 squared.
double DiscDiff(const Luma& a, const Luma& b) {
    return MeanAbsDiff(a, b, [&](int x, int y) {
        const float dx = float(x) + 0.5f - 0.5f * float(a.w), dy = float(y) + 0.5f - 0.5f * float(a.h);
        return dx * dx + dy * dy <= 0.25f * kTapDisc * kTapDisc;
    });
}

// Works on a copy because nth_element reorders its input. With an even count it takes the upper of
// the two middle values; the picture must not be empty.
double Median(const Luma& l) {
    std::vector<float> v = l.v;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Time 0 is frame number 1, so 3.35 s is 201 + 1 = 202. Rounding matters because the product can
// land just under a whole number, and truncation would then pick the frame before.
int FrameAt(double t) {
    return int(std::lround(t * kHz)) + 1;
}

std::optional<pf::Image> Frame(const fs::path& dir, double t) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%05d.png", FrameAt(t));
    return pf::LoadImageFile((dir / name).string());
}

std::string Quote(const fs::path& p) {
    return "'" + p.string() + "'";
}

}  // namespace

namespace motion {

std::optional<Figures> MeasureLook(const RunConfig& cfg, const std::string& look, const std::string& out,
                                   std::string* error) {
    const fs::path dir(out);
    // One frame more than the last one read: 4.35 s is frame 262, so 263 are asked for.
    const int frames = FrameAt(kDragLift + 1.0) + 1;
    std::string cmd;
    for (const char* run : {"rest", "drag", "tap"}) {
        const fs::path rd = dir / run;
        // Old frames must go first, or a run that fails would be measured on the pictures of an
        // earlier one. Whatever stands in these three folders is deleted.
        fs::remove_all(rd);
        fs::create_directories(rd / "data");
        // The runs share seed, size and options and differ in the script alone, so a difference
        // between pictures comes from the touch. The extra options stay unquoted so that the shell
        // splits them into separate arguments.
        cmd += Quote(cfg.slosh) + " --headless --hide-buttons --threads 2 --frames " +
               std::to_string(frames) + " --seed " + std::to_string(cfg.seed) + " --size " + cfg.size +
               " --content " + look + " " + cfg.extra + " --data-dir " + Quote(rd / "data") + " --record " +
               Quote(rd);
        if (std::string(run) == "drag") cmd += " --script " + Quote(fs::path(cfg.scripts) / "drag_late.json");
        if (std::string(run) == "tap")
            cmd += " --script " + Quote(fs::path(cfg.scripts) / "tap_center_late.json");
        cmd += " >/dev/null 2>" + Quote(rd / "stderr.txt") + " & ";
    }
    // A plain wait returns 0 however the background runs ended, so the exit code tells nothing
    // about them; a failed run is noticed by its missing frames below.
    cmd += "wait";
    [[maybe_unused]] const int code = std::system(cmd.c_str());
    const auto rest03 = Frame(dir / "rest", kDragLift + 0.3), drag03 = Frame(dir / "drag", kDragLift + 0.3);
    const auto rest10 = Frame(dir / "rest", kDragLift + 1.0), drag10 = Frame(dir / "drag", kDragLift + 1.0);
    const auto restTap = Frame(dir / "rest", kTapLift + 0.2), tap = Frame(dir / "tap", kTapLift + 0.2);
    const auto restMid = Frame(dir / "rest", kMidDrag), mid = Frame(dir / "drag", kMidDrag);
    if (!rest03 || !drag03 || !rest10 || !drag10 || !restTap || !tap || !restMid || !mid) {
        if (error) *error = look + ": a run made no pictures (see " + dir.string() + "/*/stderr.txt)";
        return std::nullopt;
    }
    Figures f;
    f.drag03 = BandDiff(PhoneLuma(*drag03), PhoneLuma(*rest03));
    f.drag10 = BandDiff(PhoneLuma(*drag10), PhoneLuma(*rest10));
    f.tap02 = DiscDiff(PhoneLuma(*tap), PhoneLuma(*restTap));
    // Left unblurred, as this describes the look itself and not a difference. The frame is from
    // the same instant as the mid-drag shot.
    f.median = Median(LumaOf(thumbs::Downscale(*restMid, kPhoneW, kPhoneH)));
    f.shots = {*restMid, *mid, *drag03, *drag10};
    return f;
}

}  // namespace motion
