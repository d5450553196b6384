// Proves that a warm tween update allocates nothing: this program counts the calls of the global
// allocation functions (support/counting_allocator).
#include "platform/tween/tween.h"

#include <gtest/gtest.h>

#include "support/counting_allocator.h"

namespace {

namespace tw = pf::tw;

TEST(TweenAllocation, WarmUpdateAllocatesNothing) {
    tw::Settings s;
    s.recycleAll = true;
    s.safeMode = false;
    s.logErrorsOnly = true;
    s.tweenCapacity = 150;
    tw::Init(s);

    // A mix of everything a frame walks over: getter/setter and free values of every width,
    // eases, loops of both kinds with step callbacks, paused tweens, delays, delayed calls that
    // fire and auto-kill (and are swept) inside the counted frames, and callbacks with captures
    // too big for any small-buffer optimisation.
    struct Big {
        double pad[8] = {};
        int* counter = nullptr;
    };
    float f = 0.f;
    pf::Vec3 v3{};
    pf::Rgba color{};
    int steps = 0, updates = 0, fired = 0, completes = 0;
    Big big;
    big.counter = &updates;
    for (int i = 0; i < 20; ++i) {
        tw::To([&f] { return f; }, [&f](float v) { f = v; }, 1.f, 0.5f + 0.1f * i)
            .SetEase(static_cast<tw::Ease>(i % 31))
            .SetLoops(-1, i % 2 ? tw::LoopType::Yoyo : tw::LoopType::Restart)
            .OnStepComplete([&steps] { ++steps; })
            .OnUpdate([big] { ++*big.counter; })
            .SetId(i);
        tw::Value(pf::Vec3{0.f}, pf::Vec3{1.f}, 30.f, [&v3](pf::Vec3 v) { v3 = v; })
            .SetUpdate(true)
            .SetDelay(0.05f * i)
            .SetTarget(&v3);
        tw::Value(pf::Rgba{1.f}, pf::Rgba{0.f}, 1.f, [&color](pf::Rgba v) { color = v; })
            .SetLoops(3, tw::LoopType::Yoyo)
            .OnComplete([&completes] { ++completes; });
        tw::DelayedCall(
            0.2f + 0.1f * i, [&fired] { ++fired; }, i % 2 == 0);
    }
    tw::Pause(3);
    tw::Update(1.f / 60.f, 1.f / 60.f);  // warm-up frame

    long allocations = 0;
    {
        testsupport::CountAllocations counting;
        for (int frame = 0; frame < 600; ++frame) {
            tw::Update(1.f / 60.f, 1.f / 60.f);
            if (frame == 300) {
                tw::Pause(&v3);
                tw::Play(3);
                (void)tw::IsTweening(5);
            }
        }
        allocations = counting.count();
    }
    EXPECT_EQ(allocations, 0);
    // The frames did the work the test is about.
    EXPECT_GT(steps, 100);
    EXPECT_GT(updates, 1000);
    EXPECT_EQ(fired, 20);
    EXPECT_EQ(completes, 20);
    EXPECT_EQ(tw::ActiveCount(), 20 + 20);  // endless loops and the paused vectors remain
    tw::Shutdown();
}

}  // namespace
