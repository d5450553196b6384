// The draw-quality manager and its frame-rate meter on the virtual clock: the frame rate comes
// from the clock's step (1/45 s a frame measures 45 frames per second).
#include "contents/content_m.h"
#include "core/pause_m.h"
#include "core/ston_base.h"
#include "fluid/fluid_hooks.h"
#include "platform/scene/application.h"
#include "platform/scene/clock.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "render/draw_ptcl.h"
#include "render/fps_m.h"
#include "render/normal_map_blur_pass.h"
#include "render/quality_m.h"
#include "screen/sc_size_m.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class QualityTest : public ::testing::Test {
protected:
    // The fallback record must be set before the manager starts.
    void Start(double fps, int mode = 0, int drawQAuto = 0, int launches = 1) {
        pf::EngineConfig ec;
        clock = std::make_shared<pf::VirtualClock>(1.0 / fps);
        ec.clock = clock;
        pf::Engine::Init(ec);
        StonBase::ResetForTests();
        QualityM::ResetForTests();
        FpsM::s_fps = FpsM::TARGET_FPS;
        QualityM::s_fallbackDat.DrawQMode = mode;
        QualityM::s_fallbackDat.DrawQAuto = drawQAuto;
        QualityM::s_fallbackDat.LchCntV = launches;
        ScSizeM::ScrnPixels = 1080 * 2400;
        root = pf::GameObject::Create("Root");
        root->SetTag(StonBase::ROOT_TAG);
        meter = root->AddComponent<FpsM>();
        quality = root->AddComponent<QualityM>();
        ASSERT_EQ(QualityM::ST(), quality);
    }
    void TearDown() override {
        pf::Engine::Shutdown();
        StonBase::ResetForTests();
        QualityM::ResetForTests();
        ScSizeM::ResetStatics();
        DrawPtcl::sAllowGlare = true;
        NormalMapBlurPass::k_EnableByQualityM = true;
    }
    // Steps frames; returns (real time, set) at every change of the applied set.
    struct Change {
        double t;
        int frame;
        int set;
    };
    std::vector<Change> Run(int frames) {
        std::vector<Change> changes;
        int last = quality->appliedSet();
        for (int i = 0; i < frames; ++i) {
            pf::Engine::Step();
            if (quality->appliedSet() != last) {
                last = quality->appliedSet();
                changes.push_back({pf::Time::realtimeSinceStartupAsDouble(), pf::Time::frameCount(), last});
            }
        }
        return changes;
    }

    std::shared_ptr<pf::VirtualClock> clock;
    pf::GameObject* root = nullptr;
    FpsM* meter = nullptr;
    QualityM* quality = nullptr;
};

TEST_F(QualityTest, SustainedLowFrameRateStepsDownFourSecondsApartToTheLastSet) {
    Start(45.0);
    EXPECT_EQ(quality->appliedSet(), 0);
    const std::vector<Change> changes = Run(45 * 40);
    ASSERT_EQ(changes.size(), 4u);
    for (size_t i = 0; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i].set, int(i) + 1);
        EXPECT_EQ(changes[i].frame % QualityM::FPS_INTERVAL, 0) << "checks fall on every 60th frame";
        // The first waits out the start-up timer, each next one the timer its predecessor set.
        const double earliest =
            i == 0 ? QualityM::CHANGE_CANCEL_SEC : changes[i - 1].t + QualityM::CHANGE_CANCEL_SEC;
        EXPECT_GE(changes[i].t, earliest - 1e-3);
        EXPECT_LT(changes[i].t, earliest + 60.0 / 45.0 + 0.01) << "on the next check after the timer";
    }
    // The last set renders every second frame and allows neither glare nor the blur.
    EXPECT_EQ(pf::Application::renderFrameInterval(), 2);
    EXPECT_FALSE(DrawPtcl::sAllowGlare);
    EXPECT_FALSE(NormalMapBlurPass::k_EnableByQualityM);
    EXPECT_EQ(QualityM::s_fallbackDat.DrawQAuto, -4) << "the level is stored";
}

// Fast frames step the level back up; a device that holds 60 frames a second one set below the
// best but not at the best is moved up ever more rarely (the wait doubles after each failed try)
// instead of back and forth. From the worst set fast frames climb all the way back.
TEST_F(QualityTest, FastFramesStepBackUpAndALevelThatDoesNotHoldIsTriedEverMoreRarely) {
    Start(60.0);
    std::vector<Change> changes;
    int last = quality->appliedSet();
    for (int i = 0; i < 60 * 240; ++i) {
        clock->SetStep(quality->appliedSet() == 0 ? 1.0 / 45.0 : 1.0 / 60.0);
        pf::Engine::Step();
        if (quality->appliedSet() != last) {
            last = quality->appliedSet();
            changes.push_back({pf::Time::realtimeSinceStartupAsDouble(), pf::Time::frameCount(), last});
        }
    }
    ASSERT_GE(changes.size(), 6u);
    ASSERT_LE(changes.size(), 12u) << "not back and forth";
    double wait = QualityM::UP_WAIT_SEC;
    for (size_t i = 0; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i].set, i % 2 == 0 ? 1 : 0) << "change " << i;
        if (i % 2 == 0) continue;
        EXPECT_GE(changes[i].t - changes[i - 1].t, wait - 1e-3) << "try " << i / 2;
        wait = std::min(wait * 2.0, double(QualityM::MAX_UP_WAIT_SEC));
    }
    TearDown();

    Start(60.0, /*mode=*/0, /*drawQAuto=*/-4, /*launches=*/1);
    EXPECT_EQ(quality->appliedSet(), 4);
    Run(60 * 60);
    EXPECT_EQ(quality->appliedSet(), 0) << "fast frames climb back to the best set";
    EXPECT_EQ(QualityM::s_fallbackDat.DrawQAuto, 0);
}

TEST_F(QualityTest, NothingChangesAtFullFrameRateOrInAFixedMode) {
    struct Case {
        double fps;
        int mode;
        int set;
    };
    for (const Case& c : {Case{60.0, 0, 0}, Case{45.0, 1, 0}, Case{45.0, 2, 1}, Case{20.0, 3, 3}}) {
        Start(c.fps, c.mode);
        EXPECT_TRUE(Run(60 * 12).empty()) << c.fps << " fps, mode " << c.mode;
        EXPECT_EQ(quality->appliedSet(), c.set) << "mode " << c.mode;
        TearDown();
    }
}

TEST_F(QualityTest, CancellersTimersAndSlowTimeHoldTheChecks) {
    Start(45.0);
    const pf::Component* page = pf::GameObject::Create("Menu")->AddComponent<FpsM>();  // any component
    QualityM::AddCanceler(page);
    QualityM::AddCanceler(page);  // twice: still one member
    EXPECT_TRUE(Run(45 * 15).empty()) << "a canceller is registered";
    QualityM::RemCanceler(page);
    EXPECT_FALSE(QualityM::existCanceller());
    const double removedAt = pf::Time::realtimeSinceStartupAsDouble();
    std::vector<Change> changes = Run(45 * 6);
    ASSERT_FALSE(changes.empty());
    EXPECT_GE(changes[0].t, removedAt + QualityM::CHANGE_CANCEL_SEC)
        << "the last canceller leaving blocks 4 s";

    // Half speed (a menu slowing the fluid): no checks at all.
    pf::Time::SetTimeScale(0.5f);
    EXPECT_TRUE(Run(45 * 10).empty());
    pf::Time::SetTimeScale(1.f);
    // Hooks of the other parts extend the timer; it never shrinks.
    const float before = QualityM::cancelTimer();
    FluidHooks::EvtQualityCancel.Invoke(30.f);
    EXPECT_NEAR(QualityM::cancelTimer(), pf::Time::realtimeSinceStartup() + 30.f, 1e-3);
    QualityM::SetCancelTimer(1.f);
    ContentM::EvtContentPicked.Invoke();
    PauseM::s_setQualityCancelTimer.Invoke(2.f);
    EXPECT_GT(QualityM::cancelTimer(), before);
    EXPECT_NEAR(QualityM::cancelTimer(), pf::Time::realtimeSinceStartup() + 30.f, 1e-3);
    EXPECT_TRUE(Run(45 * 29).empty());
}

TEST_F(QualityTest, ModeButtonsCycleAndResetTheAutomaticLevel) {
    Start(45.0, /*mode=*/0, /*drawQAuto=*/-2);
    EXPECT_EQ(quality->appliedSet(), 2);
    struct Step {
        bool up;
        QualityM::Mode mode;
        int set;
    };
    // Up from Auto: High, Mid, Low, then Auto again at its best set; down from Auto: Low.
    for (const Step& s : {Step{true, QualityM::Mode::High, 0}, Step{true, QualityM::Mode::Mid, 1},
                          Step{true, QualityM::Mode::Low, 3}, Step{true, QualityM::Mode::Auto, 0},
                          Step{false, QualityM::Mode::Low, 3}}) {
        quality->PrefBtnChangeMode(s.up);
        EXPECT_EQ(quality->DrawQMode(), s.mode);
        EXPECT_EQ(quality->appliedSet(), s.set);
        EXPECT_EQ(quality->p_qualityAuto(), 0);
    }
    quality->PrefBtnQualityModeReset();
    EXPECT_EQ(quality->DrawQMode(), QualityM::Mode::Auto);
    EXPECT_EQ(quality->appliedSet(), 0);

    // High and Auto at level 0 select the same set: switching applies nothing and leaves the
    // timer alone.
    Run(60 * 6);  // past every timer; 45 fps has stepped Auto down by now
    quality->PrefBtnQualityModeReset();
    Run(60 * 6);
    QualityM::s_fallbackDat.DrawQMode = int(QualityM::Mode::High);
    quality->set_p_qualityAuto(0);
    const float timer = QualityM::cancelTimer();
    quality->InformQChange();
    EXPECT_EQ(QualityM::cancelTimer(), timer);
}

TEST_F(QualityTest, StartLevelAndScreenShrinking) {
    struct Case {
        int stored;
        int launches;
        int set;
    };
    // Every third launch gives the automatic level one step back; never above the best.
    for (const Case& c : {Case{-4, 3, 3}, Case{-4, 4, 4}, Case{0, 3, 0}, Case{-9, 1, 4}}) {
        Start(60.0, 0, c.stored, c.launches);
        EXPECT_EQ(quality->appliedSet(), c.set) << c.stored << " at launch " << c.launches;
        TearDown();
    }
    Start(60.0, 0, -3);
    Run(60 * 5);  // the first check only records the pixel count
    ScSizeM::ScrnPixels = 540 * 1200;
    const std::vector<Change> up = Run(2);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].set, 2) << "fewer pixels: one step up";
}

TEST_F(QualityTest, MeterReadsTheTargetWhileIgnoringThenCountsHalfSecondWindows) {
    Start(45.0, /*mode=*/1);
    for (int i = 0; i < FpsM::IGNORE_FRAMES; ++i) {
        pf::Engine::Step();
        EXPECT_EQ(FpsM::FpsInt(), 60) << "frame " << i;
    }
    Run(45);
    EXPECT_NEAR(FpsM::FpsInt(), 45, 2);
    // A pause, a focus change or a size change: 60 again for the next 60 frames.
    for (auto disturb :
         {+[] { pf::Application::SendPause(true); }, +[] { pf::Application::SendFocus(false); },
          +[] { ScSizeM::EventScrnSizeChanged1().Invoke(); }}) {
        disturb();
        Run(FpsM::IGNORE_FRAMES - 1);
        EXPECT_EQ(FpsM::FpsInt(), 60);
        Run(45);
        EXPECT_NEAR(FpsM::FpsInt(), 45, 2);
        pf::Application::SendPause(false);
        pf::Application::SendFocus(true);
        Run(FpsM::IGNORE_FRAMES + 45);
    }
}

}  // namespace
