// Haptic requests: preference, support, cancellers and delays, as seen by a recording device.
#include "audio/haptic_gm_canceler.h"
#include "platform/native/haptic_recorder.h"
#include "platform/native/haptic_sdl.h"
#include "platform/scene/time.h"
#include "sound_fixture.h"
#include "ui/canvas_group_h.h"
#include "ui/dialog_m.h"

#include <SDL2/SDL.h>

namespace {

// Sends requests through the static HapticM and reads back what reached the device. Each test
// starts with a fresh recorder that logs kind, value and unscaled time, so dropped requests show
// up as absent entries and delays as time differences. HapticM keeps its state between tests, so
// its reset and the device swap belong together. The last test replaces the recorder with the SDL
// gamepad device and counts rumbles in a callback instead.
class HapticTest : public SoundSceneTest {
protected:
    void SetUp() override {
        SoundSceneTest::SetUp();
        install(true);
    }
    void install(bool supported) {
        // Forgets the cached support answer; otherwise a newly installed recorder with different
        // support would never be asked.
        HapticM::ResetForTests();
        rec =
            std::make_shared<pf::HapticRecorder>(supported, [] { return double(pf::Time::unscaledTime()); });
        pf::SetHapticDevice(rec);
    }
    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const auto& c : rec->calls) out.push_back(c.kind + ":" + std::to_string(c.value));
        return out;
    }
    CanvasGroupH* panelWithCanceler(const char* name) {
        pf::GameObject* go = MakeRect(name, {0, 0, 10, 10});
        auto* node = go->AddComponent<CanvasGroupH>();
        // Hidden before the canceller is added, so a new panel blocks nothing until a test raises
        // its alpha.
        node->SetAlpha(0.f);
        go->AddComponent<HapticGmCanceler>();
        return node;
    }
    std::shared_ptr<pf::HapticRecorder> rec;
};

using Calls = std::vector<std::string>;

TEST_F(HapticTest, EveryRequestNeedsSupportAndThePreference) {
    HapticM::Selection();
    HapticM::Notification(HapticM::NType::Warning);
    HapticM::ImpactUiLight();
    HapticM::ImpactGmMedium();
    EXPECT_EQ(kinds(), (Calls{"selection:0", "notification:1", "impact:0", "impact:1"}));
    EXPECT_EQ(rec->supportQueries, 1) << "asked once, then cached";

    rec->calls.clear();
    prefs->Dat->Haptic = false;
    HapticM::Selection();
    HapticM::Notification(HapticM::NType::Error);
    HapticM::ImpactUiMedium();
    HapticM::impactPw(0.9f);
    EXPECT_TRUE(rec->calls.empty());

    prefs->Dat->Haptic = true;
    install(false);
    EXPECT_FALSE(HapticM::IsSupport());
    HapticM::Selection();
    EXPECT_TRUE(rec->calls.empty());
    pf::SetHapticDevice(nullptr);
    // Without this reset the cached "no" from the unsupported recorder would answer, and the
    // missing device would go untested.
    HapticM::ResetForTests();
    EXPECT_FALSE(HapticM::IsSupport()) << "no plug-in: no support";
}

TEST_F(HapticTest, CancellersDropGameImpactsOnlyWhileShown) {
    CanvasGroupH* a = panelWithCanceler("a");
    CanvasGroupH* b = panelWithCanceler("b");
    a->SetAlpha(1.f);
    b->SetAlpha(1.f);
    HapticM::ImpactGmLight();
    HapticM::ImpactUiLight();
    HapticM::Selection();
    EXPECT_EQ(kinds(), (Calls{"impact:0", "selection:0"})) << "interface taps still play";
    a->SetAlpha(0.f);
    HapticM::ImpactGmWeak();
    HapticM::impactPw(0.6f);
    // Still the two calls from before: the weak tap and impactPw(0.6f) were both dropped, so
    // impactPw counts as a game impact.
    EXPECT_EQ(rec->calls.size(), 2u) << "one panel still shown";
    b->SetAlpha(0.f);
    HapticM::ImpactGmWeak();
    EXPECT_EQ(kinds().back(), "impact:3");
    HapticM::RemCanceler(a->gameObject()->GetComponent<HapticGmCanceler>());  // not registered: no change
    EXPECT_FALSE(HapticM::ExistCanceler());
}

TEST_F(HapticTest, DelayedTapsAreDecidedWhenAskedAndRunInRealTime) {
    TimeM::SetScaleMenu(0.f);  // paused game: delays still run
    HapticM::ImpactGmSwOn();
    CanvasGroupH* p = panelWithCanceler("p");
    Frame(2);  // 0.1 s
    p->SetAlpha(1.f);
    HapticM::ImpactGmSwOn();  // asked while cancelled: dropped
    Frame(10);
    // The panel appears at 0.1 s, before the first request's second tap is due at about 0.3 s, yet
    // that tap plays. Cancellers are consulted when the request is made, not when the tap fires.
    ASSERT_EQ(kinds(), (Calls{"impact:3", "impact:1"})) << "both taps of the first request";
    // Taps fire on frame boundaries 0.05 s apart, so the times may be off by one frame plus a
    // little rounding.
    EXPECT_NEAR(rec->calls[0].time, 0.05, 0.051);
    EXPECT_NEAR(rec->calls[1].time, 0.3, 0.051);

    rec->calls.clear();
    // Panel p is still shown, but these are interface taps, which cancellers don't touch.
    HapticM::ImpactUiLifeUp(0.2f);
    Frame(9);
    ASSERT_EQ(kinds(), (Calls{"impact:0", "impact:1"}));
    EXPECT_NEAR(rec->calls[1].time - rec->calls[0].time, 0.15, 0.051);
}

TEST_F(HapticTest, StrengthBands) {
    struct Case {
        float pw;
        int style;  // -1: nothing
    };
    // Each band includes its upper edge: 0.25 is still style 3 and 0.26 is style 0. Style numbers
    // don't rise with strength, as the weakest band is 3. Strengths below 0.001 and NaN send
    // nothing.
    const Case cases[] = {{0.0005f, -1}, {0.001f, 3}, {0.25f, 3}, {0.26f, 0},         {0.5f, 0},
                          {0.75f, 1},    {0.76f, 2},  {1.f, 2},   {std::nanf(""), -1}};
    for (const Case& c : cases) {
        rec->calls.clear();
        HapticM::impactPw(c.pw);
        if (c.style < 0)
            EXPECT_TRUE(rec->calls.empty()) << c.pw;
        else
            EXPECT_EQ(kinds(), (Calls{"impact:" + std::to_string(c.style)})) << c.pw;
    }
}

TEST_F(HapticTest, ButtonsTickAndDialogsTap) {
    // The dialog hook is expected to be set once the scene is built, so this comes before any use
    // of it.
    Build();
    ASSERT_TRUE(DialogM::s_notification);
    DialogM::s_notification(2);
    DialogM::s_notification(3);  // a dialog without a kind sends nothing
    ButtonHaptic::Selection();
    EXPECT_EQ(kinds(), (Calls{"notification:2", "selection:0"}));
    EXPECT_EQ(ActiveSoundObjects(), 1) << "and a soft click as an interface sound";
    EXPECT_TRUE(Sources()[0]->ignoreListenerPause);
}

// SDL takes a plain function pointer, which can't capture, so the count lives outside the test and
// is zeroed before the pad is attached.
int s_rumbles = 0;
int SDLCALL CountRumble(void*, Uint16, Uint16) {
    ++s_rumbles;
    return 0;
}

// The first answer is cached, but a pad plugged in after it (SDL's virtual joystick here) rumbles
// without a restart, and one pulled out stops being asked for taps.
TEST_F(HapticTest, APadPluggedInAfterTheFirstAnswerRumblesAndOneUnpluggedIsLetGo) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    {
        // SetUp has just reset HapticM and nothing has asked since, so the CanUse check below is
        // the first answer, given with no pad attached.
        pf::SetHapticDevice(pf::SdlGamepadHaptic::Create());
        ASSERT_NE(pf::CurrentHapticDevice(), nullptr);
        EXPECT_FALSE(HapticM::CanUse()) << "no pad yet";

        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.Rumble = &CountRumble;
        s_rumbles = 0;
        const int index = SDL_JoystickAttachVirtualEx(&d);
        ASSERT_GE(index, 0) << SDL_GetError();
        // Lets SDL process the attach, so the new pad is known before the first tap is requested.
        SDL_PumpEvents();
        HapticM::ImpactUiMedium();
        HapticM::Selection();
        EXPECT_EQ(s_rumbles, 2);

        SDL_JoystickDetachVirtual(index);
        SDL_PumpEvents();
        EXPECT_FALSE(HapticM::CanUse()) << "the pad is gone";
        HapticM::ImpactUiMedium();
        // The count stays at 2, so the tap after unplugging never reached the old pad's callback.
        EXPECT_EQ(s_rumbles, 2);
        // Drops the installed device while the game controller subsystem is still running, ahead
        // of the shutdown below.
        pf::SetHapticDevice(nullptr);
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
