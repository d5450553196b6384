// feel_figures: the figures behind the fluid-feel tests, for sweeps too heavy for the test suite.
//   feel_figures rates  [N]   tap, tilt and drag figures at 30, 60, 120 and 240 Hz
//   feel_figures lively [N]   how far a tap's wave travels, slosh reversals, time to calm
//   feel_figures calm   [N]   peak sound and mean speed 6 s after start, per screen and content
//   feel_figures liquid [N]   a tap's reach and quiet time, the slosh, a drag's carry and wake,
//                             pooling under a tilt, long frames and a stall, the start, a shake
//   feel_figures shake N HZ   the hard shake alone at HZ frames a second
// N is the particle count (default 8192). Built with the tests, not run by them.
#include "fluid/feel_probe.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Runs simulated fluid through taps, tilts, drags, shakes and stalls, and prints how it moved. The
// main function picks a mode from the first argument and the particle count from the second. A
// mode fills a FluidWorldConfig, then either builds a world and steps it itself or hands the
// config to a probe that returns figures. No figure is held against a limit: a known mode exits
// with 0 whatever it prints. A world keeps its motion from one call to the next, so the order of
// calls on it is part of the measurement.
void Rates(EnumParticleCnt n) {
    for (double hz : {30.0, 60.0, 120.0, 240.0}) {
        FluidWorldConfig c;
        c.hz = hz;
        c.particles = n;
        {
            FluidTestWorld w(c);
            const feel::Figures f = feel::TapFigures(w, 4.0);
            std::printf("%5.0f Hz tap  peak %6.2f speed %6.3f cover %.3f\n", hz, f.peak, f.meanSpeed,
                        f.coverage);
        }
        {
            FluidTestWorld w(c);
            const feel::Figures f = feel::TiltFigures(w, 4.0);
            std::printf("%5.0f Hz tilt peak %6.2f speed %6.3f cover %.3f\n", hz, f.peak, f.meanSpeed,
                        f.coverage);
        }
        {
            FluidTestWorld w(c);
            // Lets the motion of the start die down for four seconds, so that the drag figures
            // show the drag.
            w.RunSeconds(4.0);
            const feel::DragFigures f = feel::Drag(w, 8.f, 30.f);
            std::printf("%5.0f Hz drag peak %6.2f speed %6.3f cover %.3f  path median %.3f along %.3f (%d)\n",
                        hz, f.peak, f.meanSpeed, f.coverage, f.pathMedianSpeed, f.pathMeanAlong, f.pathCount);
        }
    }
}

void Lively(EnumParticleCnt n) {
    FluidWorldConfig c;
    c.particles = n;
    const feel::Liveliness l = feel::Lively(c);
    std::printf("front %.1f units at %.2f s, swings %d, calm after tap %.1f s, after start %.1f s\n",
                l.frontReach, l.frontTime, l.swings, l.calmAfterTap, l.calmAfterStart);
}

void Calm(EnumParticleCnt n) {
    // Besides ordinary portrait and landscape screens, these include strips of about 13 to 1 both
    // ways and a tiny square.
    const int sizes[][2] = {{1080, 2400}, {2400, 1080}, {1080, 1920}, {4000, 300}, {300, 4000}, {100, 100}};
    const char* contents[] = {"",       "Sand",  "Rainbow", "Lava",     "Mono",
                              "Aurora", "Candy", "Forest",  "Sapphire", "Sunset"};
    float worst = 0.f, worstMean = 0.f;
    // Simulates six seconds in a new world and folds the result into the two worst values. A NaN
    // peak or mean would not show there, because std::max keeps its first argument when the
    // comparison is false; the nan count on each line is the place to look.
    auto one = [&](int w, int h, const char* content) {
        FluidWorldConfig c;
        c.width = w;
        c.height = h;
        c.particles = n;
        c.content = content;
        FluidTestWorld world(c);
        world.RunSeconds(6.0);
        const FluidSnapshotStats s = world.Stats();
        worst = std::max(worst, s.peak_sound);
        worstMean = std::max(worstMean, s.mean_speed);
        std::printf("%dx%d %-9s peak %.3f mean %.3f nan %d\n", w, h, *content ? content : "(first)",
                    s.peak_sound, s.mean_speed, s.nan);
    };
    for (const auto& sz : sizes) one(sz[0], sz[1], "");
    // Sizes and contents are swept separately rather than combined: 6 + 10 runs, or 96 simulated
    // seconds, instead of 60 runs.
    for (const char* content : contents) one(1080, 2400, content);
    std::printf("worst peak %.3f, worst mean %.3f\n", worst, worstMean);
}

// The braces end each world's life before the next is built, so no block starts from fluid that an
// earlier one stirred. Blocks that need other settings change a copy, k, and leave c as it was for
// the rest.
void Liquid(EnumParticleCnt n) {
    FluidWorldConfig c;
    c.particles = n;
    {
        FluidTestWorld w(c);
        w.RunSeconds(6.0);
        // Counts the particles already above the speed threshold used for the tap's reach. This
        // background has to be taken before TapReach stirs the same world; a high share means the
        // reach partly measures motion left from the start.
        int moving = 0;
        const auto ps = w.Particles();
        for (const PtclDataStruct& p : ps) moving += glm::length(p.velocity) > 0.05f ? 1 : 0;
        std::printf("tap reach (> 0.05 u/s) %.0f units (before it %.1f %% moved that fast)\n",
                    feel::TapReach(w, 0.0, 0.05f), 100.0 * moving / double(ps.size()));
    }
    {
        FluidTestWorld w(c);
        w.RunSeconds(6.0);
        feel::Tap(w, {0.f, 0.f});
        std::printf("tap quiet (peak <= 0.3) after %.1f s\n", feel::QuietTime(w, 12.0));
    }
    const feel::Liveliness l = feel::Lively(c);
    std::printf("tip swings %d\n", l.swings);
    {
        FluidTestWorld w(c);
        w.RunSeconds(6.0);
        const feel::DragFigures d = feel::Drag(w, 8.f, 30.f);
        std::printf(
            "drag 30 u/s: path median at lift %.2f u/s (along %.2f, %d particles), 0.5 s later %.2f\n",
            d.pathMedianSpeed, d.pathMeanAlong, d.pathCount, d.wakeMedianSpeed);
    }
    {
        const feel::PoolFigures p = feel::Pool(c, 0.5f);
        std::printf("0.5 g tilt: column ratio %.2f, mean x %.2f, 2 s after release %.2f\n", p.ratio,
                    p.pooledX, p.backX);
    }
    // Frames of a whole second, of a sixth of a second and of a millisecond. The slow rates run
    // for 20 s to get a fair number of steps, 20 and 120, while 1000 Hz already takes 6000 in 6 s.
    for (double hz : {1.0, 6.0, 1000.0}) {
        FluidWorldConfig k = c;
        k.hz = hz;
        const feel::AloneFigures a = feel::Alone(k, hz < 10.0 ? 20.0 : 6.0);
        std::printf("%4.0f Hz alone: last second peak %.3f mean %.3f, nan %d, inside %d\n", hz, a.latePeak,
                    a.lateMean, a.nan, int(a.inside));
    }
    {
        const feel::AloneFigures a = feel::AfterStall(c, 2.0);
        std::printf(
            "2 s stall after a tap: stall frame peak %.2f, 5-6 s after peak %.3f mean %.3f, nan %d, inside "
            "%d\n",
            a.firstPeak, a.latePeak, a.lateMean, a.nan, int(a.inside));
    }
    {
        FluidWorldConfig k = c;
        k.content = "Rainbow";
        k.contents = nullptr;
        FluidTestWorld w(k);
        float peak = 0.f;
        // Steps one frame at a time because the peak is wanted over the whole start; a reading
        // after 3 s would miss a short burst.
        for (int f = 0; f < w.Frames(3.0); ++f) {
            w.Run(1);
            peak = std::max(peak, feel::PeakSound(w));
        }
        // The bands are checked before QuietTime, which moves the same world on. The quiet time
        // printed therefore counts from the three-second mark, not from the start.
        const bool ordered = feel::BandsInOrder(w.Particles(), 7, false);
        const float calm = feel::QuietTime(w, 12.0);
        std::printf("start (Rainbow): peak over 3 s %.2f, bands in order %d, quiet %.1f s later\n", peak,
                    int(ordered), calm);
    }
    for (double hz : {60.0, 120.0, 240.0}) {
        FluidWorldConfig k = c;
        k.hz = hz;
        const feel::ShakeFigures s = feel::Shake(k);
        std::printf("%3.0f Hz hard shake: mean speed %.3f, peak %.2f\n", hz, s.meanSpeed, s.peak);
    }
}

}  // namespace

// Without arguments the mode is empty and ends in the usage text with exit code 2. The third
// argument is a frame rate for decay and shake, but a drag speed for dragprofile.
int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    // Text that is not a number becomes 0 through atoi, and the cast does not check that the count
    // is a named enum value.
    const EnumParticleCnt n = EnumParticleCnt(argc > 2 ? std::atoi(argv[2]) : 8192);
    if (what == "rates")
        Rates(n);
    else if (what == "lively")
        Lively(n);
    else if (what == "calm")
        Calm(n);
    else if (what == "liquid")
        Liquid(n);
    else if (what == "decay") {
        FluidWorldConfig k;
        k.particles = n;
        k.hz = argc > 3 ? std::atof(argv[3]) : 60.0;
        FluidTestWorld w(k);
        for (int s = 1; s <= 12; ++s) {
            w.RunSeconds(1.0);
            const FluidSnapshotStats st = w.Stats();
            // where the fastest particle is
            pf::Vec2 at{0.f};
            // Only a strictly faster particle replaces the best, so ties keep the first one, and a
            // fluid wholly at rest reports the origin.
            float best = 0.f;
            for (const PtclDataStruct& p : w.Particles())
                if (glm::length(p.velocity) > best) {
                    best = glm::length(p.velocity);
                    at = p.pos;
                }
            std::printf("%2d s: peak %.3f mean %.3f, fastest at %.1f, %.1f\n", s, st.peak_sound,
                        st.mean_speed, at.x, at.y);
        }
    } else if (what == "dragprofile") {
        FluidWorldConfig k;
        k.particles = n;
        FluidTestWorld w(k);
        w.RunSeconds(6.0);
        PtclTchCtrler* t = w.scene.tch;
        const float speed = argc > 3 ? float(std::atof(argv[3])) : 30.f;
        // The stroke is 16 units long, from x = -8 to 8. At 30 units a second that gives 16 / 30 *
        // 60 = 32 frames of half a unit each. The 60 is fixed here while k.hz keeps its default,
        // so the two must agree for the speed to be true.
        const int frames = int(std::lround(16.f / speed * 60.f));
        pf::Vec2 prev{-8.f, 0.f};
        // Holds the finger still at the starting point for one frame, so the drag begins from a
        // touch that is already down.
        t->TchKeep(prev, 0.f);
        w.Run(1);
        for (int f = 1; f <= frames; ++f) {
            // Computed from the frame number rather than added up, so rounding does not build up
            // and the last frame lands on x = 8.
            const pf::Vec2 cur{-8.f + 16.f * float(f) / float(frames), 0.f};
            t->TchDrag(prev, cur, glm::length(cur - prev), float(f / 60.0));
            // Must follow the TchDrag call, which needs the previous point for the direction and
            // length of the step.
            prev = cur;
            w.Run(1);
        }
        // Each row takes the particles within half a unit of this distance from the path, above
        // and below it together. Row 0 is thus one unit high in total and the others two, so
        // compare their speeds rather than their counts.
        for (float y0 : {0.f, 1.f, 2.f, 3.f}) {
            std::printf("|y|~%.0f:", y0);
            // Nine columns two units wide, centred on -8, -6 and so on up to 8, so both ends of
            // the stroke fall in the middle of a column.
            for (int b = -9; b < 9; b += 2) {
                double sx = 0;
                int c = 0;
                for (const PtclDataStruct& p : w.Particles())
                    if (std::fabs(std::fabs(p.pos.y) - y0) < 0.5f && p.pos.x >= b && p.pos.x < b + 2) {
                        sx += p.velocity.x;
                        ++c;
                    }
                // Prints the mean x velocity, positive along the drag, with the particle count in
                // brackets. An empty cell shows 0.0 with a count of 0, which tells it apart from
                // fluid at rest.
                std::printf(" %5.1f(%3d)", c ? sx / c : 0.0, c);
            }
            std::printf("\n");
        }
    } else if (what == "shake") {
        FluidWorldConfig k;
        k.particles = n;
        k.hz = argc > 3 ? std::atof(argv[3]) : 60.0;
        const feel::ShakeFigures s = feel::Shake(k);
        std::printf("%3.0f Hz hard shake: mean speed %.3f, peak %.2f\n", k.hz, s.meanSpeed, s.peak);
    } else {
        std::fprintf(stderr, "usage: feel_figures rates|lively|calm|liquid [particles]\n");
        return 2;
    }
    return 0;
}
