// End to end: the real program runs headless twice from the same seed, once untouched and once
// replaying a touch script, and the two last frames are compared window by window. Everything on
// the way (scripted source, input module, whole-screen touch area, touch records, solver,
// renderer) is the one a finger on the device goes through, so a touch that lands in the wrong
// place, a flipped axis or a lost finger shows up as change in the wrong window.
//
// Windows are given like the scripts give touches: fractions of the screen, x from the left and
// y from the bottom. Set SLOSH_E2E_OUT=DIR to keep the screenshots and a difference image of each
// case there (and print the measured figures); SLOSH_E2E_SEED=S runs another seed.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "support/run_program.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Small pictures and few particles keep a run to a couple of seconds on llvmpipe. 60 frames are
// one second of virtual time: the scripts touch between 0.5 s and 0.95 s, so a tap's burst has
// spread a little but has not reached the edges yet.
constexpr int kWidth = 180;
constexpr int kHeight = 400;
constexpr int kFrames = 60;
constexpr float kWindowHalf = 0.06f;  // half the side of a window, as a fraction of the width

// A window "changed" when its mean difference is at least kMinChanged (of 255) and every calm
// window of the case differs kMinRatio times less than its least changed one. Measured at seeds
// 1-3: changed windows 9.6-34, calm ones below 0.02 (a few pixels one level off).
constexpr double kMinChanged = 4.0;
constexpr double kMinRatio = 10.0;
// Two fingers at once start two sets of waves, and the liquid carries them into the far corners
// (seeds 1-3: fingers 6.8-15, far corners 1.3-2.4, the ground between them below 0.06). The
// landing checks pin where each change is centred, so here the corners need only stay clearly
// calmer than the fingers.
constexpr double kMinRatioTwoFingers = 2.0;

struct Spot {
    const char* what;
    float x, y;  // fractions of the screen, x from the left, y from the bottom
};

// Where the picture changed most should be where a finger went down: the centroid of the
// difference inside `area` (fractions as for Spot) lies within kLandingTolerance of `at`.
struct Landing {
    Spot at;
    float x0, x1, y0, y1;
};
constexpr float kLandingTolerance = 0.04f;

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
};

struct RunResult : ProgramRun {
    std::string err;
};

uint32_t Seed() {
    const char* s = std::getenv("SLOSH_E2E_SEED");
    return s && *s ? uint32_t(std::strtoul(s, nullptr, 10)) : 1u;
}

std::optional<fs::path> KeepDir() {
    const char* d = std::getenv("SLOSH_E2E_OUT");
    if (!d || !*d) return std::nullopt;
    fs::create_directories(d);
    return fs::path(d);
}

std::string Quote(const fs::path& p) {
    return "'" + p.string() + "'";
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the program with `args` in a fresh private data folder under `dir`, so that no run sees
// the preferences an earlier one left. The on-screen buttons are hidden: they fade while a finger
// is down, which would show up as change in the windows they cover.
RunResult RunSlosh(const fs::path& dir, const std::string& args) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string cmd = Quote(SLOSH_BIN) + " --headless --hide-buttons --threads 2 --data-dir " +
                            Quote(dir / "data") + " " + args + " 2>" + Quote(dir / "stderr.txt");
    RunResult r{RunProgram(cmd)};
    r.err = ReadFile(dir / "stderr.txt");
    return r;
}

std::optional<Picture> LoadPng(const fs::path& path) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &n, 3);
    if (!data) return std::nullopt;
    Picture pic{w, h, std::vector<unsigned char>(data, data + size_t(w) * size_t(h) * 3)};
    stbi_image_free(data);
    return pic;
}

// Mean absolute difference per channel (0..255) over the square window around `s`.
double MeanAbsDiff(const Picture& a, const Picture& b, const Spot& s) {
    const int half = std::max(1, int(std::lround(kWindowHalf * float(a.w))));
    const int cx = int(std::lround(s.x * float(a.w)));
    const int cy = int(std::lround((1.f - s.y) * float(a.h)));  // pictures are stored top row first
    const int x0 = std::clamp(cx - half, 0, a.w), x1 = std::clamp(cx + half, 0, a.w);
    const int y0 = std::clamp(cy - half, 0, a.h), y1 = std::clamp(cy + half, 0, a.h);
    long sum = 0, count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c) {
                const size_t i = (size_t(y) * size_t(a.w) + size_t(x)) * 3 + size_t(c);
                sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
                ++count;
            }
    return count ? double(sum) / double(count) : 0.0;
}

// Centroid of the difference inside the area, in the same fractions; nullopt when nothing changed.
std::optional<std::array<float, 2>> DiffCentroid(const Picture& a, const Picture& b, const Landing& l) {
    double sx = 0, sy = 0, sum = 0;
    for (int y = 0; y < a.h; ++y) {
        const float fy = 1.f - (float(y) + 0.5f) / float(a.h);
        if (fy < l.y0 || fy > l.y1) continue;
        for (int x = 0; x < a.w; ++x) {
            const float fx = (float(x) + 0.5f) / float(a.w);
            if (fx < l.x0 || fx > l.x1) continue;
            int d = 0;
            for (size_t c = 0; c < 3; ++c) {
                const size_t i = (size_t(y) * size_t(a.w) + size_t(x)) * 3 + c;
                d += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
            }
            sx += d * double(fx);
            sy += d * double(fy);
            sum += d;
        }
    }
    if (sum <= 0) return std::nullopt;
    return std::array<float, 2>{float(sx / sum), float(sy / sum)};
}

void WriteDiffPng(const Picture& a, const Picture& b, const fs::path& path) {
    std::vector<unsigned char> d(size_t(a.w) * size_t(a.h));
    for (size_t i = 0; i < d.size(); ++i) {
        int s = 0;
        for (size_t c = 0; c < 3; ++c) s += std::abs(int(a.rgb[i * 3 + c]) - int(b.rgb[i * 3 + c]));
        d[i] = (unsigned char)std::min(255, s);
    }
    stbi_write_png(path.string().c_str(), a.w, a.h, 1, d.data(), a.w);
}

class TouchRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_root = fs::temp_directory_path() / ("slosh_e2e_" + std::to_string(::getpid()));
        fs::remove_all(s_root);
    }
    static void TearDownTestSuite() {
        fs::remove_all(s_root);
        s_baseline.reset();
    }

    static std::string ScriptPath(const std::string& name) {
        return (fs::path(SLOSH_TEST_SCRIPTS_DIR) / (name + ".json")).string();
    }

    // The last frame of a run; an empty script runs untouched.
    static std::optional<Picture> Screenshot(const std::string& tag, const std::string& script) {
        const fs::path dir = s_root / tag;
        std::string args = "--frames " + std::to_string(kFrames) + " --seed " + std::to_string(Seed()) +
                           " --size " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                           " --particles 4096 --screenshot " + Quote(dir / "shot.png");
        if (!script.empty()) args += " --script " + Quote(ScriptPath(script));
        const RunResult r = RunSlosh(dir, args);
        EXPECT_EQ(r.code, 0) << tag << ": " << r.err;
        std::optional<Picture> pic = LoadPng(dir / "shot.png");
        EXPECT_TRUE(pic) << tag << ": no screenshot; " << r.err;
        if (pic) {
            EXPECT_EQ(pic->w, kWidth) << tag;
            EXPECT_EQ(pic->h, kHeight) << tag;
            if (pic->w != kWidth || pic->h != kHeight) return std::nullopt;
            if (auto keep = KeepDir())
                fs::copy_file(dir / "shot.png", *keep / (tag + ".png"), fs::copy_options::overwrite_existing);
        }
        return pic;
    }

    // The untouched run every case compares against, made once per program.
    static const Picture* Baseline() {
        if (!s_baseline) s_baseline = Screenshot("untouched", "");
        return s_baseline ? &*s_baseline : nullptr;
    }

    // Runs `script` and checks that every `changed` window differs clearly from the untouched
    // run, every `calm` window hardly at all, and that each landing is where the change centres.
    static void ExpectChangeOnlyWhereTouched(const std::string& script, const std::vector<Spot>& changed,
                                             const std::vector<Spot>& calm,
                                             const std::vector<Landing>& landings = {},
                                             double minRatio = kMinRatio) {
        SCOPED_TRACE(script);
        const Picture* base = Baseline();
        ASSERT_TRUE(base);
        const std::optional<Picture> touched = Screenshot(script, script);
        ASSERT_TRUE(touched);

        std::vector<double> changedDiff, calmDiff;
        for (const Spot& s : changed) changedDiff.push_back(MeanAbsDiff(*base, *touched, s));
        for (const Spot& s : calm) calmDiff.push_back(MeanAbsDiff(*base, *touched, s));
        const double minChanged = *std::min_element(changedDiff.begin(), changedDiff.end());

        std::ostringstream figures;
        figures << script << " (seed " << Seed() << "): changed";
        for (size_t i = 0; i < changed.size(); ++i)
            figures << " " << changed[i].what << "=" << changedDiff[i];
        figures << " | calm";
        for (size_t i = 0; i < calm.size(); ++i) figures << " " << calm[i].what << "=" << calmDiff[i];
        std::vector<std::optional<std::array<float, 2>>> centroids;
        for (const Landing& l : landings) {
            centroids.push_back(DiffCentroid(*base, *touched, l));
            figures << " | " << l.at.what << " centred at ";
            if (centroids.back()) figures << (*centroids.back())[0] << ", " << (*centroids.back())[1];
        }
        SCOPED_TRACE(figures.str());
        if (auto keep = KeepDir()) {
            WriteDiffPng(*base, *touched, *keep / (script + "_diff.png"));
            std::printf("%s\n", figures.str().c_str());
        }

        for (size_t i = 0; i < changed.size(); ++i)
            EXPECT_GE(changedDiff[i], kMinChanged) << "no visible change at " << changed[i].what;
        for (size_t i = 0; i < calm.size(); ++i)
            EXPECT_LE(calmDiff[i] * minRatio, minChanged) << "the change reached " << calm[i].what;
        for (size_t i = 0; i < landings.size(); ++i) {
            ASSERT_TRUE(centroids[i]) << "nothing changed around " << landings[i].at.what;
            EXPECT_NEAR((*centroids[i])[0], landings[i].at.x, kLandingTolerance) << landings[i].at.what;
            EXPECT_NEAR((*centroids[i])[1], landings[i].at.y, kLandingTolerance) << landings[i].at.what;
        }
    }

    static inline fs::path s_root;
    static inline std::optional<Picture> s_baseline;
};

// Windows in the corners, clear of the button row along the bottom edge.
const std::vector<Spot> kCorners = {
    {"bottom-left", 0.05f, 0.025f},
    {"bottom-right", 0.95f, 0.025f},
    {"top-left", 0.05f, 0.975f},
    {"top-right", 0.95f, 0.975f},
};

TEST_F(TouchRunTest, TapAtTheCentreChangesTheCentreAndNotTheCorners) {
    // The button row fades while a finger is down; the centroid leaves it out.
    ExpectChangeOnlyWhereTouched("tap_center", {{"centre", 0.5f, 0.5f}}, kCorners,
                                 {{{"the tap", 0.5f, 0.5f}, 0.f, 1.f, 0.12f, 1.f}});
}

// Each drag is sampled at points along its path and at points well off it. The diagonal one
// goes from the bottom left to the top right, so the off-diagonal corners stay calm only when
// both axes of the touch point the right way.
TEST_F(TouchRunTest, DragLeavesATrailAlongItsPath) {
    struct Case {
        const char* script;
        std::vector<Spot> path, away;
    };
    const Case cases[] = {
        {"drag",
         {{"start", 0.2f, 0.5f},
          {"x=0.35", 0.35f, 0.5f},
          {"middle", 0.5f, 0.5f},
          {"x=0.65", 0.65f, 0.5f},
          {"end", 0.8f, 0.5f}},
         {{"below start", 0.2f, 0.2f},
          {"below middle", 0.5f, 0.2f},
          {"below end", 0.8f, 0.2f},
          {"above start", 0.2f, 0.8f},
          {"above middle", 0.5f, 0.8f},
          {"above end", 0.8f, 0.8f}}},
        {"drag_diagonal",
         {{"t=0.25", 0.25f, 0.25f},
          {"t=0.375", 0.375f, 0.375f},
          {"middle", 0.5f, 0.5f},
          {"t=0.625", 0.625f, 0.625f},
          {"t=0.75", 0.75f, 0.75f}},
         {{"bottom-right", 0.8f, 0.2f}, {"top-left", 0.2f, 0.8f}}},
    };
    for (const Case& c : cases) ExpectChangeOnlyWhereTouched(c.script, c.path, c.away);
}

// Two fingers down together: where each of them stirs changes most; the ground between them
// stays still and the far corners, which their waves reach, stay clearly calmer. In `two_fingers` both slide
// towards the middle, so it is sampled on their paths.
TEST_F(TouchRunTest, TwoFingersStirAtOnce) {
    struct Case {
        const char* script;
        std::vector<Spot> fingers, calm;
        std::vector<Landing> landings;
    };
    const Case cases[] = {
        {"two_fingers_apart",
         {{"finger 0", 0.25f, 0.25f}, {"finger 1", 0.75f, 0.75f}},
         {{"between", 0.5f, 0.5f}, {"bottom-right", 0.75f, 0.25f}, {"top-left", 0.25f, 0.75f}},
         {{{"finger 0", 0.25f, 0.25f}, 0.f, 0.5f, 0.12f, 0.5f},
          {{"finger 1", 0.75f, 0.75f}, 0.5f, 1.f, 0.5f, 1.f}}},
        {"two_fingers",
         {{"finger 0 path", 0.35f, 0.4f}, {"finger 1 path", 0.65f, 0.6f}},
         {{"bottom-right", 0.8f, 0.2f}, {"top-left", 0.2f, 0.8f}},
         {}},
    };
    for (const Case& c : cases)
        ExpectChangeOnlyWhereTouched(c.script, c.fingers, c.calm, c.landings, kMinRatioTwoFingers);
}

// The run's figures of a tap against none. The tap comes once the fluid has settled from its
// start (3 s), and the run ends a few frames after the finger lets go (3.1 s): the sound of a
// burst fades within a few frames.
TEST_F(TouchRunTest, TapRaisesSoundAndSpeedInTheStats) {
    const auto stats = [](const std::string& tag, const std::string& script) {
        std::string args = "--frames 190 --particles 4096 --stats --seed " + std::to_string(Seed());
        if (!script.empty()) args += " --script " + Quote(ScriptPath(script));
        const RunResult r = RunSlosh(s_root / tag, args);
        EXPECT_EQ(r.code, 0) << tag << ": " << r.err;
        // The figures are the last line of the output.
        std::string line = r.out;
        while (!line.empty() && line.back() == '\n') line.pop_back();
        line = line.substr(line.find_last_of('\n') + 1);
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        EXPECT_TRUE(j.is_object()) << tag << ": " << r.out;
        return j.is_object() ? j : nlohmann::json::object();
    };
    const nlohmann::json none = stats("stats_untouched", "");
    const nlohmann::json tap = stats("stats_tap", "tap_center_late");
    ASSERT_TRUE(none.contains("peak_sound") && tap.contains("peak_sound")) << none << "\n" << tap;
    ASSERT_TRUE(none.contains("mean_speed") && tap.contains("mean_speed")) << none << "\n" << tap;
    EXPECT_EQ(tap.value("nan", -1), 0) << tap;

    // Measured at seeds 1-3: peak_sound 0.5-0.7 untouched, 4.8-5.0 tapped; mean_speed 0.18-0.19
    // untouched, 0.26-0.27 tapped.
    const double soundNone = none["peak_sound"], soundTap = tap["peak_sound"];
    const double speedNone = none["mean_speed"], speedTap = tap["mean_speed"];
    EXPECT_GT(soundTap, 2.0 * soundNone) << none << "\n" << tap;
    EXPECT_GT(speedTap, 1.15 * speedNone) << none << "\n" << tap;
}

}  // namespace
