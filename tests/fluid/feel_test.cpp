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

}  // namespace
