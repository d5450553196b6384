// The loading scene's sequence on the virtual clock (1/60 s a frame): scene 0 holds the manager,
// scene 1 a probe that notes what it sees.
#include "core/ston_base.h"
#include "core/time_m.h"
#include "input/h_input_module.h"
#include "platform/scene/clock.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/rect_transform.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/time.h"
#include "platform/ui/canvas_group.h"
#include "render/loading_scene_m.h"
#include "render/quality_m.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Probe : pf::Component {
    static inline int s_startFrame = -1;
    static inline float s_scaleAtStart = -1.f;
    void Start() override {
        s_startFrame = pf::Time::frameCount();
        s_scaleAtStart = pf::Time::timeScale();
    }
};

// What one frame of the sequence looked like.
struct Frame {
    int frame;
    float timeScale;
    bool touchDisabled;
    float bar;
    float screenAlpha;
    float logoAlpha;
    bool mainLoaded;
    int warmed;
};

class LoadingSceneTest : public ::testing::Test {
protected:
    // `firstFrameSec`: how long the first frame takes (a window's first frame makes the GL
    // context, loads fonts and compiles shaders); every later frame takes 1/60 s.
    void Run(LoadingSceneM::Timings t, int warmEntries, int maxFrames = 600,
             double firstFrameSec = 1.0 / 60.0) {
        pf::EngineConfig ec;
        auto clock = std::make_shared<pf::VirtualClock>(1.0 / 60.0);
        ec.clock = clock;
        pf::Engine::Init(ec);
        StonBase::ResetForTests();
        QualityM::ResetForTests();
        TimeM::SetScaleMenu(menuScale);
        LoadingSceneM::s_fallbackTimings = t;
        Probe::s_startFrame = -1;
        entries = warmEntries;
        pf::SceneManager::RegisterScene(0, "Loading", [this] { Build(); });
        pf::SceneManager::RegisterScene(1, "Main",
                                        [] { pf::GameObject::Create("Probe")->AddComponent<Probe>(); });
        pf::SceneManager::LoadScene(0);
        for (int i = 0; i < maxFrames && pf::SceneManager::IsLoaded(0); ++i) {
            if (i == 1) clock->Advance(firstFrameSec - clock->step());
            HInputModule::ResetFlagDT();
            pf::Engine::Step();
            // The step that unloads the loading scene destroys these: they must not be read after it.
            if (!pf::SceneManager::IsLoaded(0)) mgr = nullptr, screen = nullptr, logo = nullptr;
            log.push_back({pf::Time::frameCount(), pf::Time::timeScale(), HInputModule::IsDT,
                           mgr ? mgr->progBarAmt() : -1.f, screen ? screen->alpha() : -1.f,
                           logo ? logo->alpha() : -1.f, pf::SceneManager::IsLoaded(1),
                           mgr ? mgr->warmedEntries() : -1});
        }
    }
    void Build() {
        pf::GameObject* canvas = pf::GameObject::CreateUI("LoadingCanvas");
        screen = canvas->AddComponent<pf::CanvasGroup>();
        pf::GameObject* bar = pf::GameObject::CreateUI("Bar", canvas);
        pf::GameObject* go = pf::GameObject::Create("LoadingSceneM");
        go->SetActive(false);
        mgr = go->AddComponent<LoadingSceneM>();
        mgr->m_CanvasGrp = screen;
        mgr->m_FillBlackCG = pf::GameObject::CreateUI("Fill", canvas)->AddComponent<pf::CanvasGroup>();
        mgr->m_LoadingBarCG = bar->AddComponent<pf::CanvasGroup>();
        mgr->m_LoadingBar = bar->rectTransform();
        logo = pf::GameObject::CreateUI("Logo", canvas)->AddComponent<pf::CanvasGroup>();
        mgr->m_Logo = logo;
        mgr->m_FadeOutDuration = 0.5f;
        for (int i = 0; i < entries; ++i) mgr->PreLoadShaders.push_back({{"no_such_shader", "", {}}});
        go->SetActive(true);
    }
    void TearDown() override {
        pf::Engine::Shutdown();
        StonBase::ResetForTests();
        QualityM::ResetForTests();
        LoadingSceneM::s_fallbackTimings.reset();
        LoadingSceneM::s_quick = false;
        HInputModule::ResetFlagDT();
        pf::Time::SetTimeScale(1.f);
        TimeM::ResetForTests();
    }
    int FirstFrameWhere(bool (*pred)(const Frame&)) const {
        for (const Frame& f : log)
            if (pred(f)) return f.frame;
        return -1;
    }

    int entries = 0;
    float menuScale = 1.f;  // the app's time scale when loading starts
    LoadingSceneM* mgr = nullptr;
    pf::CanvasGroup* screen = nullptr;
    pf::CanvasGroup* logo = nullptr;
    std::vector<Frame> log;
};

// The remote record's fade of zero or less is over in one frame, as the rate's floor makes it;
// only what is no number keeps the built-in duration.
TEST(LoadingTimings, ANegativeRemoteFadeLastsOneFrame) {
    const struct {
        float fade;
        float want;
    } cases[] = {{-1.f, 0.f}, {0.f, 0.f}, {0.25f, 0.25f}, {NAN, LoadingSceneM::DEFAULT_FADEIN_DUR}};
    for (const auto& c : cases) {
        AppSetting::LoadingData l;
        l.FadeinDur = c.fade;
        EXPECT_EQ(LoadingSceneM::TimingsOf(l).fadeinDur, c.want) << c.fade;
    }
}

TEST_F(LoadingSceneTest, SequenceFreezesTimeHoldsTouchesAndFadesOut) {
    // A time scale of the app's own (a slowed menu factor) is what comes back after loading, not 1.
    menuScale = 0.5f;
    Run({0.25f, 0.5f, 3.f, 2.f}, 0);
    ASSERT_FALSE(log.empty());
    EXPECT_FALSE(pf::SceneManager::IsLoaded(0)) << "scene 0 unloads itself at the end";
    ASSERT_TRUE(pf::SceneManager::IsLoaded(1));
    EXPECT_EQ(Probe::s_scaleAtStart, 0.f) << "the main scene starts with time frozen";

    const int frozen = FirstFrameWhere([](const Frame& f) { return f.timeScale == 0.f; });
    const int thawed =
        FirstFrameWhere([](const Frame& f) { return f.timeScale == 0.f ? false : f.mainLoaded; });
    ASSERT_GT(frozen, 0);
    // Fade-in 0.25 s (15 frames) after the first frame, then 0.5 s of work time.
    EXPECT_GE(frozen, 1 + 15 + 30);
    EXPECT_LE(frozen, 1 + 15 + 30 + 3);
    for (const Frame& f : log) {
        if (f.frame < frozen || f.timeScale != 0.f) continue;
        EXPECT_TRUE(f.touchDisabled) << "frame " << f.frame;
    }
    ASSERT_GT(thawed, Probe::s_startFrame);
    EXPECT_GE(thawed - Probe::s_startFrame, LoadingSceneM::SETTLE_FRAMES) << "six frames to settle";
    // Touches stay disabled until the settling ends (that frame included: its update ran
    // before the sequence moved on), and are free from then on.
    for (const Frame& f : log) EXPECT_EQ(f.touchDisabled, f.frame <= thawed) << "frame " << f.frame;
    EXPECT_EQ(pf::Time::timeScale(), 0.5f) << "TimeM's scale restored";

    // The bar never goes back and reaches exactly 1 only once the main scene is there.
    float last = 0.f;
    for (const Frame& f : log) {
        if (f.bar < 0.f) continue;
        EXPECT_GE(f.bar, last) << "frame " << f.frame;
        if (f.bar == 1.f) {
            EXPECT_TRUE(f.mainLoaded) << "frame " << f.frame;
        }
        last = f.bar;
    }
    EXPECT_EQ(last, 1.f);
    // The screen starts to fade only once the bar is full.
    for (const Frame& f : log) {
        if (f.screenAlpha >= 0.f && f.screenAlpha < 1.f) {
            EXPECT_EQ(f.bar, 1.f) << "frame " << f.frame;
        }
    }
    EXPECT_FALSE(QualityM::existCanceller()) << "destroyed with scene 0, it unregisters";
    EXPECT_GT(QualityM::cancelTimer(), pf::Time::realtimeSinceStartup() + 1.5f)
        << "checks held for the skip time";
}

TEST_F(LoadingSceneTest, WarmUpTakesOneEntryAFrameAndActivationWaitsForTheLast) {
    struct Case {
        float workTime;
        int entries;
    };
    for (const Case& c : {Case{0.f, 0}, Case{0.f, 40}, Case{0.1f, 3}}) {
        Run({0.f, c.workTime, 3.f, 0.f}, c.entries);
        const int frozen = FirstFrameWhere([](const Frame& f) { return f.timeScale == 0.f; });
        ASSERT_GT(frozen, 0) << c.entries;
        // Zero fade-in: one frame of fade, then warm-up and work time start in frame 3; each
        // entry after the first waits a frame, and the sequence sees the last one done at the
        // latest a frame later.
        const int warmFrames = std::max(c.entries - 1, 0);
        const int workFrames = int(std::lround(c.workTime * 60.f));
        EXPECT_GE(frozen, 3 + std::max(warmFrames, workFrames)) << c.entries << " entries";
        EXPECT_LE(frozen, 3 + std::max(warmFrames, workFrames) + 1) << c.entries << " entries";
        if (c.entries == 0 && c.workTime == 0.f) {
            EXPECT_EQ(frozen, 3) << "the frame after the fade-in";
        }
        int prev = 0;
        for (const Frame& f : log)
            if (f.warmed >= 0) {
                EXPECT_LE(f.warmed - prev, 1) << "one entry a frame";
                prev = f.warmed;
            }
        EXPECT_EQ(prev, c.entries);
        TearDown();
        log.clear();
    }
}

// The logo rises out of the dark over several frames: never shown at once at full brightness,
// not after a slow first frame, not in a headless run's short fade-in.
TEST_F(LoadingSceneTest, LogoFadesInFromDark) {
    struct Case {
        const char* name;
        float fadeinDur;
        double firstFrameSec;
        bool quick;
    };
    const Case cases[] = {
        {"steady frames", 0.3f, 1.0 / 60.0, false},
        {"a first frame of 2 s", 0.3f, 2.0, false},
        {"headless", 0.f, 1.0 / 60.0, true},
        {"headless, slow first frame", 0.f, 0.5, true},
    };
    for (const Case& c : cases) {
        LoadingSceneM::s_quick = c.quick;
        Run({c.fadeinDur, 0.1f, 3.f, 0.f}, 0, 600, c.firstFrameSec);
        ASSERT_GT(log.size(), 3u) << c.name;
        EXPECT_EQ(log[0].logoAlpha, 0.f) << c.name << ": dark on the first frame";
        int rising = 0;
        float last = 0.f;
        for (const Frame& f : log) {
            if (f.logoAlpha < 0.f || f.timeScale == 0.f) break;  // the fade-in is over by then
            EXPECT_GE(f.logoAlpha, last) << c.name << ", frame " << f.frame;
            EXPECT_LE(f.logoAlpha - last, 0.5f) << c.name << ", frame " << f.frame << ": a jump";
            if (f.logoAlpha > 0.f && f.logoAlpha < 1.f) ++rising;
            last = f.logoAlpha;
        }
        EXPECT_EQ(last, 1.f) << c.name << ": full before the main scene comes";
        EXPECT_GE(rising, 5) << c.name << ": frames the logo is seen rising";
        TearDown();
        log.clear();
    }
}

TEST_F(LoadingSceneTest, DestroyedMidwayStillUnregisters) {
    Run({1.f, 1.f, 3.f, 0.f}, 0, /*maxFrames=*/20);
    ASSERT_TRUE(QualityM::existCanceller());
    pf::Object::Destroy(mgr->gameObject());
    pf::Engine::Step();
    EXPECT_FALSE(QualityM::existCanceller());
}

}  // namespace
