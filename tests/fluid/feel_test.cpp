// What a user feels: the same motion at any frame rate, a finger that carries the fluid.
#include "fluid/feel_probe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

TEST(FeelProbe, PrintFigures) {
    if (!std::getenv("FEEL_PRINT")) GTEST_SKIP();
    const int n = std::getenv("FEEL_N") ? std::atoi(std::getenv("FEEL_N")) : 4096;
    for (double hz : {30.0, 60.0, 120.0, 240.0}) {
        FluidWorldConfig c;
        c.hz = hz;
        c.particles = EnumParticleCnt(n);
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

TEST(FeelProbe, PrintLiveliness) {
    if (!std::getenv("FEEL_LIVELY")) GTEST_SKIP();
    FluidWorldConfig c;
    c.particles = EnumParticleCnt(std::getenv("FEEL_N") ? std::atoi(std::getenv("FEEL_N")) : 4096);
    if (const char* sz = std::getenv("FEEL_SIZE")) std::sscanf(sz, "%dx%d", &c.width, &c.height);
    const feel::Liveliness l = feel::Lively(c);
    std::printf("front %.1f units at %.2f s, swings %d, calm after tap %.1f s, after start %.1f s\n",
                l.frontReach, l.frontTime, l.swings, l.calmAfterTap, l.calmAfterStart);
}

TEST(FeelProbe, PrintSettling) {
    if (!std::getenv("FEEL_SETTLE")) GTEST_SKIP();
    FluidWorldConfig c;
    c.particles = EnumParticleCnt(std::getenv("FEEL_N") ? std::atoi(std::getenv("FEEL_N")) : 4096);
    if (const char* sz = std::getenv("FEEL_SIZE")) std::sscanf(sz, "%dx%d", &c.width, &c.height);
    if (const char* ct = std::getenv("FEEL_CONTENT")) c.content = ct;
    FluidTestWorld w(c);
    for (int i = 0; i < 16; ++i) {
        w.RunSeconds(0.5);
        const auto ps = w.Particles();
        const auto snd = w.Sound();
        size_t at = 0;
        for (size_t k = 0; k < snd.size(); ++k)
            if (snd[k] > snd[at]) at = k;
        const FluidSnapshotStats s = w.Stats();
        int loud = 0;
        for (float v : snd) loud += v > 0.3f;
        std::printf("t %.1f peak %.3f at (%.2f, %.2f) mean %.3f loud %d rho %.3f\n", 0.5 * (i + 1),
                    s.peak_sound, ps[at].pos.x, ps[at].pos.y, s.mean_speed, loud, ps[at].preDensity);
    }
}

// Peak sound and mean speed 6 s after start over sizes and counts: FEEL_CALM6=1.
TEST(FeelProbe, PrintCalmAtSix) {
    if (!std::getenv("FEEL_CALM6")) GTEST_SKIP();
    const int sizes[][2] = {{1080, 2400}, {2400, 1080}, {1080, 1920}, {4000, 300}, {300, 4000}, {100, 100}};
    float worst = 0.f;
    for (int n : {4096, 8192}) {
        for (const auto& sz : sizes) {
            FluidWorldConfig c;
            c.width = sz[0];
            c.height = sz[1];
            c.particles = EnumParticleCnt(n);
            FluidTestWorld w(c);
            w.RunSeconds(6.0);
            const FluidSnapshotStats s = w.Stats();
            worst = std::max(worst, s.peak_sound);
            std::printf("%d %dx%d peak %.3f mean %.3f\n", n, sz[0], sz[1], s.peak_sound, s.mean_speed);
            if (std::getenv("FEEL_WHO")) {
                const auto ps = w.Particles();
                const auto snd = w.Sound();
                for (size_t k = 0; k < ps.size(); ++k)
                    if (snd[k] > 0.3f)
                        std::printf("   pos (%.3f, %.3f) v (%.3f, %.3f) rho %.3f wall dist x %.3f y %.3f\n",
                                    ps[k].pos.x, ps[k].pos.y, ps[k].velocity.x, ps[k].velocity.y,
                                    ps[k].preDensity, ScSizeM::SimAreaHalf.x - std::fabs(ps[k].pos.x),
                                    ScSizeM::SimAreaHalf.y - std::fabs(ps[k].pos.y));
            }
        }
    }
    std::printf("worst %.3f\n", worst);
}

}  // namespace
