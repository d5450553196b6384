// The window's events as the app lives them: focus and minimising send the app to the background
// and back, closing quits, the owner's keys and resizes reach it, and opened accelerometers feed
// the sensors.
#include "platform/input/sdl_event_pump.h"

#include "platform/device/sensors.h"
#include "platform/input/sdl_input_source.h"
#include "platform/scene/scene_fixture.h"

#include <SDL2/SDL.h>

namespace pf {
namespace {

using scenetest::Log;
using scenetest::Probe;
using Events = std::vector<std::string>;

// Everything but the type and the window sub-event stays zero, so what a test expects cannot
// depend on a window id, a position or a size.
SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// Each test hands SDL events to a pump, or straight to `input`, and then reads what reached the
// app. `Take()` returns the probe's log and empties it, so each call covers only what happened
// since the last one.
class SdlEventPumpTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Input::Reset();
        GameObject::Create("app")->AddComponent<Probe>("A");
        // Drops whatever creating the probe logged, so a test's first `Take()` holds only its own
        // events.
        Take();
    }
    void TearDown() override {
        Sensors::Reset();
        Input::Reset();
        SceneTest::TearDown();
    }
    SdlInputSource input;
};

TEST_F(SdlEventPumpTest, LeavingAndComingBackPausesAndResumesOnce) {
    constexpr Uint8 LOST = SDL_WINDOWEVENT_FOCUS_LOST, GAINED = SDL_WINDOWEVENT_FOCUS_GAINED,
                    MIN = SDL_WINDOWEVENT_MINIMIZED, RESTORED = SDL_WINDOWEVENT_RESTORED;
    // The order is part of the expectation: focus goes before the pause on leaving, and the pause
    // ends before focus returns.
    const Events away{"A.Focus0", "A.Pause1"}, back{"A.Pause0", "A.Focus1"};
    struct Case {
        const char* what;
        std::vector<Uint8> window;
        Events events;
    };
    // The app counts as in front only while it has focus and is not minimised. So MIN then GAINED
    // stays away, while MIN then RESTORED comes back without a GAINED, because focus was never
    // lost. Repeated causes add no second pause.
    const Case cases[] = {
        {"focus lost", {LOST}, away},
        {"focus lost and back", {LOST, GAINED}, {away[0], away[1], back[0], back[1]}},
        {"lost twice", {LOST, LOST, GAINED, GAINED}, {away[0], away[1], back[0], back[1]}},
        {"minimised keeping focus", {MIN}, away},
        {"minimised, then restored", {MIN, LOST, RESTORED, GAINED}, {away[0], away[1], back[0], back[1]}},
        {"focus on a minimised window", {MIN, GAINED}, away},
        {"restored with focus", {MIN, RESTORED}, {away[0], away[1], back[0], back[1]}},
        {"moved and shown", {SDL_WINDOWEVENT_MOVED, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_EXPOSED}, {}},
    };
    for (const Case& c : cases) {
        SdlEventPump pump(&input, {});
        for (Uint8 w : c.window) pump.Handle(WindowEvent(w));
        EXPECT_EQ(Take(), c.events) << c.what;
        // Every case ends back in the foreground for the next one.
        pump.Handle(WindowEvent(RESTORED));
        // Cases end unfocused, minimised or both, so RESTORED alone would not bring each of them
        // back.
        pump.Handle(WindowEvent(GAINED));
        Take();
    }
}

TEST_F(SdlEventPumpTest, PendingEventsArePumpedAndClosingQuits) {
    // The queue behind `SDL_PushEvent` needs the events subsystem; the matching quit is at the end
    // of the test.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SdlEventPump pump(&input, {});
    SDL_Event lost = WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&lost);
    SDL_PushEvent(&quit);
    // One call drains both queued events in the order they were pushed, hence the pause before the
    // quit in the log.
    pump.Pump();
    EXPECT_EQ(Take(), (Events{"A.Focus0", "A.Pause1", "A.Quit"}));
    EXPECT_TRUE(Engine::IsQuitRequested());
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(SdlEventPumpTest, TheOwnerTakesItsKeysAndHearsResizes) {
    int resized = 0;
    std::vector<SDL_Keycode> keys;
    // The first callback hears resizes. The second is offered each fresh key press and returns
    // true to keep it from the input source.
    SdlEventPump pump(&input, {[&] { ++resized; },
                               [&](SDL_Keycode k) {
                                   keys.push_back(k);
                                   return k == SDLK_F12;
                               }});
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F12;
    pump.Handle(key);
    key.key.repeat = 1;  // a held key is one press
    pump.Handle(key);
    key.key.repeat = 0;
    key.key.keysym.sym = SDLK_ESCAPE;  // not taken: input sees it
    pump.Handle(key);
    pump.Handle(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED));
    // Three key events give two entries: the repeat of F12 is not offered again, and Escape is
    // offered although the owner declines it.
    EXPECT_EQ(keys, (std::vector<SDL_Keycode>{SDLK_F12, SDLK_ESCAPE}));
    EXPECT_EQ(resized, 1);
    // The key handed on becomes visible to `GetKeyDown` with the next poll.
    Input::Poll(0);
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Take().empty());
}

TEST_F(SdlEventPumpTest, OnlyOpenedAccelerometersFeedTheSensorsInG) {
    Sensors::ReportSupport(true, true);
    Sensors::SetGyroEnabled(true);
    input.AddAccelerometer(7);
    SDL_Event e{};
    e.type = SDL_SENSORUPDATE;
    e.sensor.which = 7;
    e.sensor.data[1] = 9.80665f;  // upright, at rest: the reaction to gravity points up
    EXPECT_TRUE(input.HandleEvent(e));
    // SDL reports m/s² and the reaction to gravity, so 9.80665 is divided by 9.80665 and negated,
    // giving -1 g.
    EXPECT_NEAR(Sensors::acceleration().y, -1.f, 1e-6f);
    EXPECT_LT(Sensors::gravity().y, 0.f);  // filtered towards the reading
    e.sensor.which = 8;                    // a sensor nobody opened as an accelerometer
    e.sensor.data[1] = -9.80665f;
    EXPECT_FALSE(input.HandleEvent(e));
    e.sensor.which = 7;
    // `data[1]` still holds -9.80665 from the event before, so y would turn to +1 if only the
    // broken x were left out. The whole reading has to go.
    e.sensor.data[0] = std::numeric_limits<float>::quiet_NaN();
    input.HandleEvent(e);
    EXPECT_NEAR(Sensors::acceleration().y, -1.f, 1e-6f);  // a broken reading is dropped
    input.RemoveAccelerometer(7);
    EXPECT_FALSE(input.HandleEvent(e));
}

}  // namespace
}  // namespace pf

namespace pf {
namespace {

TEST_F(SdlEventPumpTest, AScreensaverQuitsOnTheFirstPressButNotOnAMadeUpMove) {
    struct Case {
        const char* what;
        Uint32 type;
        bool quits;
    };
    const Case cases[] = {
        {"a key", SDL_KEYDOWN, true},
        {"a click", SDL_MOUSEBUTTONDOWN, true},
        {"a finger", SDL_FINGERDOWN, true},
        {"a pad's button", SDL_CONTROLLERBUTTONDOWN, true},
        {"the motion of a new window under the mouse", SDL_MOUSEMOTION, false},
        {"a key let go", SDL_KEYUP, false},
    };
    for (const Case& c : cases) {
        // The run with the setting off is the control: the same event must then not quit.
        for (const bool saver : {false, true}) {
            // A quit request outlasts the pump, so without a fresh engine the quit of one run
            // would show up in the next.
            Engine::Shutdown();
            Engine::Init({.clock = clock});
            SdlEventPump pump(&input, {});
            pump.SetQuitOnInput(saver);
            // Only the type is set, so a press counts whichever key, button or finger it names.
            SDL_Event e{};
            e.type = c.type;
            pump.Handle(e);
            EXPECT_EQ(Engine::IsQuitRequested(), saver && c.quits)
                << c.what << (saver ? " (screensaver)" : "");
        }
    }
}

}  // namespace
}  // namespace pf
