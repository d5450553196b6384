// feel_figures: the figures behind the fluid-feel tests, for sweeps too heavy for the test suite.
//   feel_figures rates  [N]   tap, tilt and drag figures at 30, 60, 120 and 240 Hz
//   feel_figures lively [N]   how far a tap's wave travels, slosh reversals, time to calm
//   feel_figures calm   [N]   peak sound and mean speed 6 s after start, per screen and content
// N is the particle count (default 8192). Built with the tests, not run by them.
#include "fluid/feel_probe.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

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
    const int sizes[][2] = {{1080, 2400}, {2400, 1080}, {1080, 1920}, {4000, 300}, {300, 4000}, {100, 100}};
    const char* contents[] = {"",       "Sand",  "Rainbow", "Lava",     "Mono",
                              "Aurora", "Candy", "Forest",  "Sapphire", "Sunset"};
    float worst = 0.f, worstMean = 0.f;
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
    for (const char* content : contents) one(1080, 2400, content);
    std::printf("worst peak %.3f, worst mean %.3f\n", worst, worstMean);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    const EnumParticleCnt n = EnumParticleCnt(argc > 2 ? std::atoi(argv[2]) : 8192);
    if (what == "rates")
        Rates(n);
    else if (what == "lively")
        Lively(n);
    else if (what == "calm")
        Calm(n);
    else {
        std::fprintf(stderr, "usage: feel_figures rates|lively|calm [particles]\n");
        return 2;
    }
    return 0;
}
