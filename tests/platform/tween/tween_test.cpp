/*
 * Drives the tween library through its public calls and checks values, callback counts and live
 * counts after hand-fed frames. Time moves only when a test calls Update with a scaled and an
 * unscaled frame time, so results depend on no real clock. The library keeps global state: the
 * fixture calls Init before each test and Shutdown after it, and a test that needs other settings
 * calls Init again before it creates tweens. Tweens write through lambdas that hold references to
 * test locals, so those locals must outlive the updates that can reach them.
 */
#include "platform/tween/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace tw = pf::tw;

// Frame times are binary fractions so sums of them are exact and cycle ends land on the frame.
constexpr float kFrame = 0.125f;

// The settings the app starts with; tests that need others call Init again.
tw::Settings AppSettings() {
    tw::Settings s;
    s.recycleAll = true;
    // With safe mode off, an exception thrown in a setter or callback leaves Update and reaches
    // the test instead of being turned into a logged error.
    s.safeMode = false;
    s.logErrorsOnly = true;
    s.tweenCapacity = 150;
    s.sequenceCapacity = 100;
    s.autoPlay = true;
    s.autoKill = true;
    s.smoothDeltaTime = false;
    return s;
}

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override { tw::Init(AppSettings()); }
    void TearDown() override {
        // The hooks are global like the pool, so they are cleared here to keep one test's hook
        // from acting in the next.
        tw::SetAliveCheck(nullptr);
        tw::SetLogSink(nullptr);
        tw::Shutdown();
    }
    static void Run(float seconds, float step = kFrame, bool scaled = true) {
        // Steps until the summed time reaches `seconds`, so a length that is no multiple of `step`
        // is rounded up to a whole frame. Run(1.25f) makes ten frames of 0.125. With `scaled`
        // false the game clock gets 0 while the unscaled clock still advances.
        for (float t = 0.f; t < seconds; t += step) tw::Update(scaled ? step : 0.f, step);
    }
    // A 0 → 10 linear tween on `x`, the shape most tests need.
    tw::Tween Linear(float& x, float to = 10.f, float duration = 1.f) {
        // Both lambdas hold `x` by reference, so the float must stay alive and in place for as
        // long as an Update can step the tween. The linear ease keeps expected values easy to work
        // out: start + (to - start) * elapsed / duration.
        return tw::To([&x] { return x; }, [&x](float v) { x = v; }, to, duration).SetEase(tw::Ease::Linear);
    }
};

// ---------------------------------------------------------------------------------------------
// Values, duration, delay

TEST_F(TweenTest, GetterSetterTweenReadsItsStartWhenItStartsAndEndsExactly) {
    float x = 0.f;
    int completes = 0, updates = 0;
    tw::Tween t = Linear(x).OnComplete([&] { ++completes; }).OnUpdate([&] { ++updates; });
    x = 2.f;  // changed after creation, before the first step: this is the start value
    // Half the duration from a start of 2 gives 2 + (10 - 2) * 0.5 = 6. A start captured at
    // creation would give 5 instead.
    tw::Update(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(x, 6.f);
    EXPECT_TRUE(t.IsPlaying());
    tw::Update(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(x, 10.f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(updates, 2);
    EXPECT_FALSE(t.IsActive());
    // A frame after the end must not fire OnComplete a second time.
    tw::Update(0.5f, 0.5f);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, DelayHoldsTheValueAndTheUpdatesThenCarriesOverTheRest) {
    float x = 0.f;
    int updates = 0;
    Linear(x).SetDelay(0.5f).OnUpdate([&] { ++updates; });
    // Set after creation but before any frame, so the tween must start from 1 and not from the 0
    // it was created with.
    x = 1.f;
    tw::Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(x, 1.f);
    EXPECT_EQ(updates, 0);
    tw::Update(0.5f, 0.5f);  // 0.25 s past the delay
    EXPECT_FLOAT_EQ(x, 1.f + 9.f * 0.25f);
    EXPECT_EQ(updates, 1);
    // Six more frames bring the time past the delay from 0.25 to exactly 1 s, which is the full
    // duration.
    Run(0.75f);
    EXPECT_FLOAT_EQ(x, 10.f);
}

TEST_F(TweenTest, FreeValuesAndVectorsMoveFromStartToEnd) {
    float f = -1.f;
    pf::Vec2 v2{};
    pf::Vec3 v3{};
    pf::Rgba c{};
    tw::Value(2.f, 4.f, 1.f, [&](float v) { f = v; }).SetEase(tw::Ease::Linear);
    // Each component is eased by the same factor: at half time InQuad gives 0.25, so the path from
    // (0, 0) to (2, -2) is at (0.5, -0.5).
    tw::Value(pf::Vec2{0, 0}, pf::Vec2{2, -2}, 1.f, [&](pf::Vec2 v) { v2 = v; }).SetEase(tw::Ease::InQuad);
    tw::To([&] { return v3; }, [&](const pf::Vec3& v) { v3 = v; }, pf::Vec3{1, 2, 3}, 1.f)
        .SetEase(tw::Ease::Linear);
    tw::Value(pf::Rgba{1, 1, 1, 1}, pf::Rgba{0, 0, 0, 0}, 1.f, [&](pf::Rgba v) {
        c = v;
    }).SetEase(tw::Ease::Linear);
    tw::Update(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(f, 3.f);
    EXPECT_FLOAT_EQ(v2.x, 0.5f);  // quad at 0.5 is 0.25 of the way
    EXPECT_FLOAT_EQ(v2.y, -0.5f);
    EXPECT_FLOAT_EQ(v3.z, 1.5f);
    EXPECT_FLOAT_EQ(c.a, 0.5f);
    tw::Update(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(f, 4.f);
    // Compared without tolerance, so the last step has to land on the target itself and not a
    // rounding error away from it.
    EXPECT_EQ(v3, pf::Vec3(1, 2, 3));
    EXPECT_EQ(c, pf::Rgba(0, 0, 0, 0));
}

TEST_F(TweenTest, OvershootingEaseOvershootsTheValueAndCustomCurveIsUsed) {
    float back = 0.f, custom = 0.f;
    tw::Value(0.f, 1.f, 1.f, [&](float v) { back = v; }).SetEase(tw::Ease::OutBack);
    // A jump at half time that no built-in smooth ease would give, so reading 1 at 0.75 shows the
    // supplied function was called.
    tw::Value(0.f, 1.f, 1.f, [&](float v) { custom = v; }).SetEase([](float t) {
        return t < 0.5f ? 0.f : 1.f;
    });
    tw::Update(0.75f, 0.75f);
    EXPECT_GT(back, 1.f);
    EXPECT_FLOAT_EQ(custom, 1.f);
    // The overshoot lasts only during the motion; the final value is still the target.
    tw::Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(back, 1.f);
}

TEST_F(TweenTest, ZeroDurationCompletesOnTheFirstStepAndBadTimesAreIgnored) {
    float x = 3.f;
    int completes = 0;
    Linear(x, 7.f, 0.f).OnComplete([&] { ++completes; });
    // Even a frame of no length finishes a tween of no duration, and it writes the end value
    // before the checks below.
    tw::Update(0.f, 0.f);
    EXPECT_FLOAT_EQ(x, 7.f);
    EXPECT_EQ(completes, 1);

    float y = 0.f;
    Linear(y);
    tw::Update(-5.f, -5.f);
    tw::Update(NAN, INFINITY);
    EXPECT_FLOAT_EQ(y, 0.f);
    // Reaching exactly 5 after 0.5 s shows that the negative and NaN frames neither moved the
    // tween nor left anything in its elapsed time.
    tw::Update(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(y, 5.f);

    // A NaN wait counts as none; an infinite one never ends but can still be killed.
    int nanCalls = 0, infCalls = 0;
    tw::DelayedCall(
        NAN, [&] { ++nanCalls; }, true);
    tw::DelayedCall(
        INFINITY, [&] { ++infCalls; }, true)
        .SetId(9);
    Run(100.f, 10.f);
    EXPECT_EQ(nanCalls, 1);
    EXPECT_EQ(infCalls, 0);
    // A count of 1 shows that the infinite call is still live after 100 s and can be found by its
    // id.
    EXPECT_EQ(tw::Kill(9), 1);
}

// ---------------------------------------------------------------------------------------------
// Loops

struct LoopCase {
    const char* name;
    // -1 loops without end; 0 is treated as a single run.
    int loops;
    tw::LoopType type;
    // A step longer than the 1 s loop makes a single frame cross several loop ends.
    float step;     // frame time
    float runFor;   // total time
    float value;    // expected value of the 0 → 1 linear tween afterwards
    int steps;      // OnStepComplete calls
    int completes;  // OnComplete calls
    bool active;
};

// With 1 s loops, whole seconds give the finished loops and the rest gives the position in the
// current one. A 2.5 s frame ends two loops and stands at 0.5 in the third. Yoyo runs every second
// loop backwards: at 5.25 s five loops are done and the sixth is returning, so the value is 1 -
// 0.25 = 0.75. A 9 s frame on three loops stops at the third end, with three step callbacks and
// one completion.
constexpr LoopCase kLoopCases[] = {
    {"restart x3 mid 2nd", 3, tw::LoopType::Restart, kFrame, 1.25f, 0.25f, 1, 0, true},
    {"restart x3 to the end", 3, tw::LoopType::Restart, kFrame, 3.f, 1.f, 3, 1, false},
    {"restart x3 one long frame", 3, tw::LoopType::Restart, 2.5f, 2.5f, 0.5f, 2, 0, true},
    {"restart x3 overshooting frame", 3, tw::LoopType::Restart, 9.f, 9.f, 1.f, 3, 1, false},
    {"yoyo x2 on the way back", 2, tw::LoopType::Yoyo, kFrame, 1.25f, 0.75f, 1, 0, true},
    {"yoyo x2 ends at start", 2, tw::LoopType::Yoyo, kFrame, 2.f, 0.f, 2, 1, false},
    {"yoyo x3 ends at end", 3, tw::LoopType::Yoyo, kFrame, 3.f, 1.f, 3, 1, false},
    {"endless restart", -1, tw::LoopType::Restart, kFrame, 10.25f, 0.25f, 10, 0, true},
    {"endless yoyo", -1, tw::LoopType::Yoyo, kFrame, 5.25f, 0.75f, 5, 0, true},
    {"zero loops means once", 0, tw::LoopType::Restart, kFrame, 1.f, 1.f, 1, 1, false},
};

TEST_F(TweenTest, LoopsRestartOrYoyoAndCountTheirSteps) {
    for (const LoopCase& c : kLoopCases) {
        SCOPED_TRACE(c.name);
        // Outside the 0 to 1 range, so a setter that never ran cannot pass for a valid value.
        float x = -1.f;
        int steps = 0, completes = 0;
        tw::Tween t = tw::Value(0.f, 1.f, 1.f, [&](float v) { x = v; })
                          .SetEase(tw::Ease::Linear)
                          .SetLoops(c.loops, c.type)
                          .OnStepComplete([&] { ++steps; })
                          .OnComplete([&] { ++completes; });
        Run(c.runFor, c.step);
        EXPECT_FLOAT_EQ(x, c.value);
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(completes, c.completes);
        EXPECT_EQ(t.IsActive(), c.active);
        // Endless and unfinished cases are still live here and refer to this iteration's locals,
        // so they must be gone before the next case calls Update.
        tw::KillAll();
    }
}

TEST_F(TweenTest, EndlessLoopsOfZeroDurationDoNotStallAFrame) {
    int steps = 0;
    // Loops of no length use up no frame time, so running them until the time is spent would never
    // end. One loop per frame is expected, hence two steps for two frames.
    tw::Value(0.f, 1.f, 0.f, [](float) {}).SetLoops(-1).OnStepComplete([&] { ++steps; });
    tw::Update(1.f, 1.f);
    tw::Update(1.f, 1.f);
    EXPECT_EQ(steps, 2);
}

// ---------------------------------------------------------------------------------------------
// Clocks

TEST_F(TweenTest, IndependentTweensRunWhileTheTimeScaleIsZero) {
    float game = 0.f, real = 0.f;
    int gameCalls = 0, realCalls = 0;
    Linear(game);
    Linear(real).SetUpdate(true);
    tw::DelayedCall(
        0.5f, [&] { ++gameCalls; }, false);
    tw::DelayedCall(
        0.5f, [&] { ++realCalls; }, true);
    // Forty frames make 5 s of unscaled time and none of scaled time, enough to finish everything
    // on the real clock and nothing on the game clock.
    for (int i = 0; i < 40; ++i) tw::Update(0.f, kFrame);
    EXPECT_FLOAT_EQ(game, 0.f);
    EXPECT_EQ(gameCalls, 0);
    EXPECT_FLOAT_EQ(real, 10.f);
    EXPECT_EQ(realCalls, 1);
    // Now both clocks advance. The game tween has gained nothing from the earlier 5 s, so it
    // stands at half its path, and its delayed call fires on the frame that reaches 0.5 s.
    Run(0.5f);
    EXPECT_FLOAT_EQ(game, 5.f);
    EXPECT_EQ(gameCalls, 1);
}

TEST_F(TweenTest, SmoothedFrameTimeSpreadsASpike) {
    tw::Settings s = AppSettings();
    s.smoothDeltaTime = true;
    // Init runs a second time here, on top of the one in SetUp, to put the changed settings in
    // force.
    tw::Init(s);
    float x = 0.f;
    Linear(x, 100.f, 100.f);  // 1 unit per second
    tw::Update(0.125f, 0.125f);
    tw::Update(1.f, 1.f);  // a hitch
    // At one unit per second `x` equals the tween's elapsed time. The raw frames sum to 1.125, so
    // a smaller value means the spike was damped, while the lower bound shows that time still
    // moved on.
    EXPECT_LT(x, 1.125f);
    EXPECT_GT(x, 0.125f);
}

// ---------------------------------------------------------------------------------------------
// Kill and complete

TEST_F(TweenTest, KillLeavesTheValueAndRunsOnlyOnKillCompleteJumpsToTheEnd) {
    struct Case {
        const char* name;
        // A plain function pointer, so the case lambdas capture nothing; the global calls reach
        // the tween through id 3 instead.
        void (*op)(tw::Tween&);
        float value;
        int completes;
        int kills;
    } cases[] = {
        {"kill", [](tw::Tween& t) { t.Kill(); }, 5.f, 0, 1},
        {"kill completing", [](tw::Tween& t) { t.Kill(true); }, 10.f, 1, 1},
        {"complete", [](tw::Tween& t) { t.Complete(); }, 10.f, 1, 1},
        {"global kill", [](tw::Tween&) { tw::Kill(3); }, 5.f, 0, 1},
        {"global kill completing", [](tw::Tween&) { tw::Kill(3, true); }, 10.f, 1, 1},
        {"global complete", [](tw::Tween&) { tw::Complete(3); }, 10.f, 1, 1},
        {"kill all", [](tw::Tween&) { tw::KillAll(); }, 5.f, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float x = 0.f;
        int completes = 0, kills = 0;
        tw::Tween t = Linear(x).SetId(3).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
        // Stops half way at 5, so a plain kill (stays at 5) and a completing one (jumps to 10)
        // give different values. OnKill is expected once even for Complete, because auto-kill then
        // removes the tween.
        tw::Update(0.5f, 0.5f);
        c.op(t);
        EXPECT_FLOAT_EQ(x, c.value);
        EXPECT_EQ(completes, c.completes);
        EXPECT_EQ(kills, c.kills);
        EXPECT_FALSE(tw::IsTweening(3));
        tw::Update(0.5f, 0.5f);
        EXPECT_FLOAT_EQ(x, c.value) << "a dead tween must not move";
        EXPECT_EQ(completes, c.completes);
    }
}

TEST_F(TweenTest, CompleteHonoursLoopsDelayAndAutoKill) {
    float yoyo = 0.f, delayed = 0.f, kept = 0.f;
    // Two yoyo loops end where they began, so completing must give 0 and not the far end of the
    // current loop.
    tw::Value(0.f, 1.f, 1.f, [&](float v) { yoyo = v; }).SetLoops(2, tw::LoopType::Yoyo).SetId(1);
    Linear(delayed).SetDelay(5.f).SetId(1);  // never started: still reaches its end
    tw::Tween k = Linear(kept).SetAutoKill(false).SetId(1);
    tw::Update(0.5f, 0.5f);
    // The count takes in the tween still waiting in its delay as well as the two that are running.
    EXPECT_EQ(tw::Complete(1), 3);
    EXPECT_FLOAT_EQ(yoyo, 0.f);
    EXPECT_FLOAT_EQ(delayed, 10.f);
    EXPECT_FLOAT_EQ(kept, 10.f);
    EXPECT_TRUE(k.IsActive());  // complete but kept: still live, no longer playing
    EXPECT_FALSE(k.IsPlaying());
    EXPECT_TRUE(tw::IsTweening(1));
    // Play resumes a paused tween but does not restart one that has reached its end.
    k.Play();
    EXPECT_FALSE(k.IsPlaying());
    EXPECT_EQ(tw::Complete(1), 1);  // already complete: counted, changes nothing
    EXPECT_EQ(tw::Kill(1), 1);
    EXPECT_FALSE(tw::IsTweening(1));
}

TEST_F(TweenTest, DelayedCallFiresOnceAndCompletingFiresItEarly) {
    int a = 0, b = 0, c = 0;
    tw::DelayedCall(
        0.5f, [&] { ++a; }, true);
    tw::DelayedCall(
        0.5f, [&] { ++b; }, true)
        .SetId(8);
    tw::DelayedCall(
        0.5f, [&] { ++c; }, true)
        .SetId(9);
    // Runs the callback inside this call, without waiting for an Update.
    tw::Complete(8);
    EXPECT_EQ(b, 1);
    tw::Kill(9);
    // Runs well past the 0.5 s wait, so a second firing of `b` or a late one of the killed `c`
    // would show up.
    Run(2.f);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(tw::ActiveCount(), 0);
}

TEST_F(TweenTest, StaleHandleStaysInertAfterItsSlotIsReused) {
    float x = 0.f, y = 0.f;
    tw::Tween old = Linear(x);
    old.Kill();
    // A frame of no length clears out killed tweens without moving others, which frees the slot
    // for the next tween.
    tw::Update(0.f, 0.f);  // swept
    tw::Tween fresh = Linear(y).SetId(4);
    // If the stale handle still reached the slot, `fresh` would take id 5 and be paused; the
    // checks below rule out both.
    old.SetId(5).Pause();
    EXPECT_FALSE(old.IsActive());
    EXPECT_TRUE(fresh.IsPlaying());
    EXPECT_TRUE(tw::IsTweening(4));
    EXPECT_FALSE(tw::IsTweening(5));
    EXPECT_NE(old, fresh);
}

// ---------------------------------------------------------------------------------------------
// Ids, targets, pause and play

TEST_F(TweenTest, IdsMatchByValueAndPointerKeysAlsoMatchTargets) {
    int owner = 0, other = 0;
    float v[6] = {};
    // `i` is captured by value because the setter runs long after this call has returned; the
    // array is captured by reference and lives to the end of the test.
    auto make = [&](int i) { return tw::Value(0.f, 1.f, 1.f, [&v, i](float x) { v[i] = x; }); };
    int five = 5;
    make(0).SetId(five);
    make(1).SetId(2 + 3);
    make(2).SetId(6);
    make(3).SetId(&owner);      // pointer id
    make(4).SetTarget(&owner);  // pointer target, int id
    make(4).SetId(5).SetTarget(&other);
    make(5);  // no id, no target

    EXPECT_TRUE(tw::IsTweening(5));
    EXPECT_FALSE(tw::IsTweening(7));
    EXPECT_FALSE(tw::IsTweening(nullptr)) << "the null key matches nothing";
    EXPECT_FALSE(tw::IsTweening(tw::TweenId{}));
    EXPECT_EQ(tw::Kill(nullptr), 0);
    EXPECT_EQ(tw::Kill(0), 0) << "int 0 is an id, not a null pointer";

    // Finds one tween by its pointer id and one by its target. Both are only paused, so the later
    // Kill with the same key still counts two.
    EXPECT_EQ(tw::Pause(&owner), 2);
    // Two tweens have only the id 5 and one has it together with a target, so setting a target
    // does not replace the id.
    EXPECT_EQ(tw::Kill(5), 3);
    EXPECT_FALSE(tw::IsTweening(5));
    EXPECT_TRUE(tw::IsTweening(&owner));
    EXPECT_TRUE(tw::IsTweening(6));
    EXPECT_EQ(tw::Kill(&owner), 2);
    EXPECT_EQ(tw::ActiveCount(), 2);  // id 6 and the anonymous one
}

TEST_F(TweenTest, PausedTweensStayLiveAndResumeWhereTheyStopped) {
    float x = 0.f;
    tw::Tween t = Linear(x).SetId(2);
    tw::Update(0.25f, 0.25f);
    EXPECT_EQ(tw::Pause(2), 1);
    // A whole duration passes while paused. None of it may count, so the next 0.25 s leads from
    // 2.5 to 5 and not to the end.
    Run(1.f);
    EXPECT_FLOAT_EQ(x, 2.5f);
    EXPECT_TRUE(tw::IsTweening(2));
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_EQ(tw::Play(2), 1);
    tw::Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(x, 5.f);
}

TEST_F(TweenTest, MemberFunctionTweenTargetsItsObject) {
    struct Fader {
        float alpha = 1.f;
        float Alpha() const { return alpha; }
        void SetAlpha(float a) { alpha = a; }
    } fader;
    // The object's address becomes the target without a SetTarget call, which is why IsTweening
    // and Kill can use &fader as the key.
    tw::To(&fader, &Fader::Alpha, &Fader::SetAlpha, 0.f, 1.f).SetEase(tw::Ease::Linear);
    tw::Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(fader.alpha, 0.75f);
    EXPECT_TRUE(tw::IsTweening(&fader));
    tw::Kill(&fader);
    tw::Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(fader.alpha, 0.75f);
}

TEST_F(TweenTest, AutoPlayOffCreatesPausedTweens) {
    tw::Settings s = AppSettings();
    s.autoPlay = false;
    s.autoKill = false;
    tw::Init(s);
    float x = 0.f;
    tw::Tween t = Linear(x);
    Run(1.f);
    EXPECT_FLOAT_EQ(x, 0.f);
    // The 1 s that passed before Play does not count, so the tween needs a full duration from
    // here.
    t.Play();
    Run(1.f);
    EXPECT_FLOAT_EQ(x, 10.f);
    EXPECT_TRUE(t.IsActive()) << "auto-kill off keeps the completed tween";
}

// ---------------------------------------------------------------------------------------------
// Callbacks that change the pool while it is being walked

TEST_F(TweenTest, TweenStartedFromACallbackStartsNextFrame) {
    float x = 0.f, y = 0.f;
    Linear(x, 1.f, 0.5f).SetId(1).OnComplete([&] {
        // Called from the completion callback of the tween that carries this id. The order
        // matters: a kill placed after the next line would also remove the new tween.
        tw::Kill(1);  // the usual "kill mine, then start the next one"
        Linear(y).SetId(1);
    });
    tw::Update(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(x, 1.f);
    EXPECT_FLOAT_EQ(y, 0.f);
    EXPECT_TRUE(tw::IsTweening(1));
    // The new tween takes its first step here: 0.5 s of its 1 s duration gives 5.
    tw::Update(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(y, 5.f);
}

TEST_F(TweenTest, CallbacksKillingTweensStopThemAtOnce) {
    float a = 0.f, b = 0.f, c = 0.f;
    int bKilled = 0, aCompleted = 0, cSteps = 0;
    // a kills b (later in the walk) and itself on its first step.
    tw::Tween tb;
    // One 1.5 s frame of a 2 s duration gives 7.5. OnUpdate runs after the value is written, so
    // the tween keeps this step although it kills itself.
    Linear(a, 10.f, 2.f)
        .SetId(1)
        .OnUpdate([&] {
            tw::Kill(2);
            tw::Kill(1);
        })
        .OnComplete([&] { ++aCompleted; });
    // Created after `a`, so it comes later in the walk and has not been stepped when `a` kills it.
    tb = Linear(b).SetId(2).OnKill([&] { ++bKilled; });
    // c kills itself from its step callback in the middle of a long frame of many loops.
    tw::Value(0.f, 1.f, 0.25f, [&](float v) { c = v; }).SetLoops(-1).SetId(3).OnStepComplete([&] {
        // The 1.5 s frame would cover six loops of 0.25 s; the kill on the second must end the
        // loop handling in the middle of the frame.
        if (++cSteps == 2) tw::Kill(3);
    });
    tw::Update(1.5f, 1.5f);
    EXPECT_FLOAT_EQ(a, 7.5f) << "a took its one step";
    EXPECT_FLOAT_EQ(b, 0.f) << "b was killed before its turn";
    EXPECT_EQ(bKilled, 1);
    EXPECT_EQ(aCompleted, 0);
    EXPECT_EQ(cSteps, 2);
    EXPECT_FALSE(tb.IsActive());
    EXPECT_EQ(tw::ActiveCount(), 0);
}

TEST_F(TweenTest, OnKillMayStartAndKillTweensDuringAGlobalKill) {
    int restarted = 0;
    float x = 0.f;
    for (int i = 0; i < 3; ++i)
        tw::Value(0.f, 1.f, 1.f, [](float) {}).SetId(1).OnKill([&] {
            // The nested kill has to come before the counter check. The callbacks nest, so the
            // innermost reaches the check first, with all three tweens already killed, and makes
            // the replacement. The outer kills still in progress must then pass it by, although it
            // has the same id.
            tw::Kill(1);  // nested kill of the same id while the outer one walks
            if (restarted++ == 0) Linear(x).SetId(1);
        });
    tw::Kill(1);
    EXPECT_EQ(restarted, 3) << "each OnKill ran exactly once";
    EXPECT_EQ(tw::ActiveCount(), 1) << "only the replacement, made after the last kill, lives";
    tw::Update(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(x, 5.f);
}

TEST_F(TweenTest, PoolGrowsInsideACallbackWithoutDisturbingTheWalk) {
    tw::Settings s = AppSettings();
    s.tweenCapacity = 16;
    s.logErrorsOnly = false;
    tw::Init(s);
    // Static, so the sink lambda can reach it without a capture. Static data outlives a single run
    // of the test, hence the clear.
    static std::vector<std::string> logs;
    logs.clear();
    tw::SetLogSink([](bool, const char* m) { logs.emplace_back(m); });

    // Sized once and never resized, because 200 tweens will hold references to its elements.
    std::vector<float> values(200, 0.f);
    float first = 0.f, last = 0.f;
    Linear(first);
    // Created between `first` and `last`, so the pool grows when one neighbour has been stepped
    // and the other is still to come.
    tw::DelayedCall(
        0.f,
        [&] {
            for (float& v : values) Linear(v);
        },
        false);
    Linear(last);
    tw::Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(first, 2.5f);
    EXPECT_FLOAT_EQ(last, 2.5f) << "the walk went on after the pool grew";
    EXPECT_FLOAT_EQ(values.front(), 0.f);
    // 200 new tweens plus `first` and `last` make 202; the delayed call has fired and no longer
    // counts.
    EXPECT_GE(tw::Capacity(), 202);
    EXPECT_EQ(tw::ActiveCount(), 202);
    EXPECT_FALSE(logs.empty()) << "growth is reported as a warning";
    // The 200 tweens did not move in the frame that created them, so this is their first step and
    // gives 5, not 7.5.
    tw::Update(0.5f, 0.5f);
    for (float v : values) ASSERT_FLOAT_EQ(v, 5.f);
}

TEST_F(TweenTest, GrowthWarningIsDroppedWhenOnlyErrorsAreLogged) {
    tw::Settings s = AppSettings();
    s.tweenCapacity = 16;
    tw::Init(s);
    static int logged = 0;
    logged = 0;
    tw::SetLogSink([](bool, const char*) { ++logged; });
    for (int i = 0; i < 40; ++i)
        tw::DelayedCall(
            1.f, [] {}, true);
    // Forty live tweens in a pool set up for 16 prove that growth took place, which gives the
    // silent log its meaning.
    EXPECT_EQ(tw::ActiveCount(), 40);
    EXPECT_EQ(logged, 0);
}

// ---------------------------------------------------------------------------------------------
// Linked objects and faults

std::set<int> g_alive;

TEST_F(TweenTest, TweenLinkedToADestroyedObjectStopsQuietly) {
    g_alive = {42};
    tw::SetAliveCheck([](int id) { return g_alive.count(id) > 0; });
    float x = 0.f;
    int callbacks = 0;
    tw::Tween t = Linear(x)
                      .SetLinkedObject(42)
                      .SetId(1)
                      .OnUpdate([&] { ++callbacks; })
                      .OnComplete([&] { ++callbacks; })
                      .OnKill([&] { ++callbacks; });
    tw::Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(x, 2.5f);
    // From here the check answers false for id 42, so the next frame must drop the tween before
    // its setter runs. OnKill is skipped too, which is why the callback count stays at 1.
    g_alive.clear();
    x = -1.f;  // stands for the object's memory: nothing may write to it any more
    tw::Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(x, -1.f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(callbacks, 1);  // the one update before the object died

    // Completing or kill-completing a tween whose object died does not touch it either.
    g_alive = {7};
    Linear(x).SetLinkedObject(7).SetId(2).OnComplete([&] { ++callbacks; });
    g_alive.clear();
    // A completing kill would normally write 10 and fire OnComplete; with the linked object gone
    // it does neither.
    tw::Kill(2, true);
    EXPECT_FLOAT_EQ(x, -1.f);
    EXPECT_EQ(callbacks, 1);
}

TEST_F(TweenTest, SafeModeKillsAThrowingTweenAndKeepsTheOthersRunning) {
    tw::Settings s = AppSettings();
    s.safeMode = true;
    tw::Init(s);
    static int errors = 0;
    errors = 0;
    tw::SetLogSink([](bool isError, const char*) { errors += isError ? 1 : 0; });
    float x = 0.f;
    tw::Tween bad = tw::Value(0.f, 1.f, 1.f, [](float) { throw std::runtime_error("boom"); });
    // Created after the throwing tween, so it gets its step only if the walk goes on after the
    // error.
    Linear(x);
    tw::Update(0.5f, 0.5f);
    EXPECT_FALSE(bad.IsActive());
    EXPECT_FLOAT_EQ(x, 5.f);
    EXPECT_EQ(errors, 1);
}

TEST_F(TweenTest, WithoutSafeModeAnExceptionPropagatesAndThePoolStaysUsable) {
    float x = 0.f;
    bool shouldThrow = true;
    tw::Value(0.f, 1.f, 1.f, [&](float) {
        if (shouldThrow) throw std::runtime_error("boom");
    }).SetId(1);
    EXPECT_THROW(tw::Update(0.25f, 0.25f), std::runtime_error);
    // The tween with id 1 survives its own exception, as the Kill count of 1 below shows, so its
    // setter must stop throwing before the next Update.
    shouldThrow = false;
    Linear(x);
    tw::Update(0.25f, 0.25f);  // not refused as a nested update
    EXPECT_FLOAT_EQ(x, 2.5f);
    EXPECT_EQ(tw::Kill(1), 1);
    // Clears out the killed tween without moving `x`, leaving one live.
    tw::Update(0.f, 0.f);
    EXPECT_EQ(tw::ActiveCount(), 1);
}

}  // namespace
