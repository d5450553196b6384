/*
 * Runs delayed calls and fades on a hand-driven tween engine and checks when they fire, which
 * clock they follow and how they are stopped. The fixture starts the engine and installs a
 * counting touch-block hook; a test then schedules work, steps time with Frames and looks at
 * counters and IsTweening. Since steps are exact binary fractions, a delay that is a multiple of
 * the step ends on a predictable frame. Work is addressed either by integer id or by the address
 * of a target object.
 */
#include "core/tw_helper.h"

#include <gtest/gtest.h>

namespace {

namespace tw = pf::tw;

constexpr float kFrame = 0.125f;  // exact in binary: eight frames make one second

class TwHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        tw::Settings s;
        s.recycleAll = true;
        s.safeMode = false;
        s.logErrorsOnly = true;
        s.tweenCapacity = 150;
        s.sequenceCapacity = 100;
        tw::Init(s);
        // The counter is static because the captureless hook must reach it, so it keeps its value
        // between tests unless reset here.
        s_blocks = 0;
        TwHelper::s_onDelayTouchBlock = [] { ++s_blocks; };
    }
    void TearDown() override {
        // The hook is static too and would otherwise stay installed after this test.
        TwHelper::s_onDelayTouchBlock = nullptr;
        tw::Shutdown();
    }
    // One frame of the engine: game time scaled by timeScale, real time not.
    static void Frames(int n, float timeScale = 1.f) {
        for (int i = 0; i < n; ++i) tw::Update(kFrame * timeScale, kFrame);
    }
    static inline int s_blocks = 0;
};

TEST_F(TwHelperTest, NonPositiveDelayRunsAtOnceAndLeavesNoTween) {
    struct Case {
        const char* name;
        void (*call)(TwHelper::Callback);
    } cases[] = {
        {"RT 0", [](TwHelper::Callback cb) { TwHelper::DelayActRT(7, 0.f, std::move(cb)); }},
        {"RT negative", [](TwHelper::Callback cb) { TwHelper::DelayActRT(7, -1.f, std::move(cb)); }},
        {"RT_DT 0", [](TwHelper::Callback cb) { TwHelper::DelayActRT_DT(7, 0.f, std::move(cb)); }},
        {"RT isDT 0", [](TwHelper::Callback cb) { TwHelper::DelayActRT(7, 0.f, true, std::move(cb)); }},
        {"GT 0", [](TwHelper::Callback cb) { TwHelper::DelayActGT(7, 0.f, std::move(cb)); }},
        {"GT target 0",
         [](TwHelper::Callback cb) { TwHelper::DelayActGT(7, 0.f, std::move(cb), &TwHelper::DTemp); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int ran = 0;
        c.call([&] { ++ran; });
        // The call has to happen inside the helper, before any frame is stepped.
        EXPECT_EQ(ran, 1);
        EXPECT_FALSE(TwHelper::IsTweening(7));
        // Half a second more shows that the immediate call was not scheduled as well.
        Frames(4);
        EXPECT_EQ(ran, 1);
    }
    EXPECT_EQ(s_blocks, 0) << "an immediate call blocks no touch";
    TwHelper::DelayActRT(7, 0.f, TwHelper::Callback{});  // an empty callback is not a crash
}

TEST_F(TwHelperTest, KillingBeforeTheDelayEndsCancelsTheCall) {
    int ran = 0;
    TwHelper::DelayActRT(7, 0.3f, [&] { ++ran; });
    EXPECT_TRUE(TwHelper::IsTweening(7));
    TwHelper::AllKillByID(7);
    EXPECT_FALSE(TwHelper::IsTweening(7));
    // Eight frames are a full second, well past the 0.3 s at which the call would have run.
    Frames(8);
    EXPECT_EQ(ran, 0);
}

TEST_F(TwHelperTest, GameTimeDelayWaitsForTheTimeScaleRealTimeDoesNot) {
    int game = 0, real = 0;
    TwHelper::DelayActGT(1, 1.f, [&] { ++game; });
    TwHelper::DelayActRT(2, 1.f, [&] { ++real; });
    // Seven frames make 0.875 s of real time, just short of the delay; the eighth reaches exactly
    // 1 s.
    Frames(7, 0.f);
    EXPECT_EQ(real, 0);
    Frames(1, 0.f);
    EXPECT_EQ(real, 1) << "one second of real time";
    // Ten more real seconds pass, but scaled time stays at 0, so the game-time delay makes no
    // progress and remains alive.
    Frames(80, 0.f);
    EXPECT_EQ(game, 0);
    EXPECT_TRUE(TwHelper::IsTweening(1));
    // At half speed, 16 frames of 0.125 s add up to exactly 1 s of game time.
    Frames(16, 0.5f);
    EXPECT_EQ(game, 1);
    EXPECT_FALSE(TwHelper::IsTweening(1));
    EXPECT_EQ(real, 1);
}

TEST_F(TwHelperTest, CompletingAFadeJumpsToItsEndKillingLeavesItMidway) {
    struct Case {
        const char* name;
        void (*op)(int id);
        float alpha;
        int completions;
    } cases[] = {
        {"complete and kill", [](int id) { TwHelper::AllCompleteAndKill(id); }, 0.f, 1},
        {"complete", [](int id) { TwHelper::AllComplete(id); }, 0.f, 1},
        {"kill", [](int id) { TwHelper::AllKillByID(id); }, 0.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one id, so a tween left over from one would be hit by the next.
        const int id = 31;
        float alpha = 1.f;
        int completions = 0;
        tw::To([&] { return alpha; }, [&](float a) { alpha = a; }, 0.f, 1.f)
            .SetEase(tw::Ease::Linear)
            .SetUpdate(true)
            .SetId(id)
            .OnComplete([&] { ++completions; });
        // Four frames are half of the one-second linear fade, so alpha has gone from 1 to 0.5 when
        // the operation comes.
        Frames(4);
        ASSERT_FLOAT_EQ(alpha, 0.5f);
        c.op(id);
        EXPECT_FLOAT_EQ(alpha, c.alpha);
        EXPECT_EQ(completions, c.completions);
        EXPECT_FALSE(TwHelper::IsTweening(id));
        // A tween that had survived would have time to finish here and move a killed fade from 0.5
        // to 0.
        Frames(8);
        EXPECT_FLOAT_EQ(alpha, c.alpha);
    }
}

TEST_F(TwHelperTest, TouchBlockingDelayCallsTheHookOnEveryStep) {
    int ran = 0;
    TwHelper::DelayActRT_DT(3, 0.5f, [&] {
        ++ran;
        EXPECT_EQ(s_blocks, 4) << "the hook runs on the firing step before the callback";
    });
    // The delay is four steps long: three calls of the hook here, and the fourth on the step that
    // fires.
    Frames(3, 0.f);  // real time: the time scale does not stop it
    EXPECT_EQ(s_blocks, 3);
    EXPECT_EQ(ran, 0);
    Frames(1, 0.f);
    EXPECT_EQ(ran, 1);
    Frames(4);
    EXPECT_EQ(s_blocks, 4) << "no blocking once the call has run";

    // The dispatching form picks the blocking variant only when asked.
    TwHelper::DelayActRT(4, 0.25f, true, [] {});
    TwHelper::DelayActRT(5, 0.25f, false, [] {});
    // Both 0.25 s delays last two steps, but just the one passed true blocks, so the count goes
    // from 4 to 6.
    Frames(2);
    EXPECT_EQ(s_blocks, 6);

    // Without an input module nothing is called, and the delay still fires.
    TwHelper::s_onDelayTouchBlock = nullptr;
    TwHelper::DelayActRT_DT(6, 0.25f, [&] { ++ran; });
    Frames(2);
    EXPECT_EQ(ran, 2);
}

TEST_F(TwHelperTest, ObjectFormsMatchTargetsAndTheSharedDefaultTarget) {
    // Objects of an empty type still have distinct addresses, which is all a target needs.
    struct Owner {
    } owner, other;
    int ran = 0;
    TwHelper::DelayActRT(
        5, 0.25f, [&] { ++ran; }, &owner);
    // This shares id 5 with the call on owner, so the checks below can tell the two apart by
    // target alone.
    TwHelper::DelayActGT(
        5, 0.25f, [&] { ++ran; }, &other);
    TwHelper::DelayActRT(6, 0.25f, [&] { ++ran; });
    EXPECT_TRUE(TwHelper::IsTweening(&owner));
    EXPECT_TRUE(TwHelper::IsTweening(&TwHelper::DTemp)) << "untargeted calls share DTemp";

    TwHelper::Pause(&other);
    TwHelper::Pause(6);
    // Half a second is twice the delay, so a paused call that still advanced would fire here.
    Frames(4);
    EXPECT_EQ(ran, 1);  // only the one on `owner` ran
    EXPECT_FALSE(TwHelper::IsTweening(&owner));
    EXPECT_TRUE(TwHelper::IsTweening(&other)) << "paused still counts as tweening";

    TwHelper::Play(&other);
    TwHelper::Play(6);
    // The kill comes after Play, so the call on DTemp would have run in the next frames without
    // it.
    TwHelper::AllKillByObj(&TwHelper::DTemp);
    Frames(4);
    EXPECT_EQ(ran, 2);  // `other` ran, the DTemp one was killed

    TwHelper::DelayActRT(
        8, 1.f, [&] { ++ran; }, &owner);
    // Completing runs the callback at once, without a frame, although nearly all of the 1 s delay
    // is left.
    TwHelper::AllCompleteAndKill(&owner);
    EXPECT_EQ(ran, 3);
    EXPECT_FALSE(TwHelper::IsTweening(8));
}

}  // namespace
