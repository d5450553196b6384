/*
 * Feeds hand-built SDL events to an input source and checks what comes out in the engine's static
 * Input, Screen and Sensors state. Touches, mouse and keys are read after Input::Poll, which the
 * tests call to start a new frame, while rotation and tilt are read straight after the event.
 * HandleEvent's result tells whether the source took the event. Because the state is static and
 * outlives a test, the fixture resets it around every case.
 */
#include "platform/input/sdl_input_source.h"

#include "platform/device/screen.h"
#include "platform/device/virtual_device.h"
#include "platform/device/sensors.h"

#include <SDL2/SDL_touch.h>
#include <gtest/gtest.h>

namespace pf {
namespace {

class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        VirtualDeviceConfig c;
        c.width = 800;
        c.height = 1600;
        VirtualDevice::Install(c);
        // The window is half the device size in both directions, so a test that mixes up points
        // and pixels gets numbers off by a factor of two.
        src.SetWindowSize(400, 800);  // a high-density window: 2 pixels a point
    }
    void TearDown() override {
        Input::Reset();
        VirtualDevice::Uninstall();
        Screen::Reset();
        Sensors::Reset();
    }
    // x and y are fractions of the window with y growing downwards, as SDL sends them. The default
    // touch id of 1 stands for a real touch device.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = touch;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    SdlInputSource src;
};

// Input counts y from the bottom: (0.25, 0.25) becomes x = 0.25 * 800 = 200 and y = 1600 - 0.25 *
// 1600 = 1200.
TEST_F(SdlInputTest, EveryFingerGetsASmallIdAndBottomLeftPixels) {
    EXPECT_TRUE(src.HandleEvent(finger(SDL_FINGERDOWN, 9000000001LL, 0.25f, 0.25f)));
    EXPECT_TRUE(src.HandleEvent(finger(SDL_FINGERDOWN, 42, 0.5f, 1.0f)));
    Input::Poll(0);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(200, 1200));
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).position, Vec2(400, 0));
    src.HandleEvent(finger(SDL_FINGERUP, 9000000001LL, 0.25f, 0.25f));
    Input::Poll(0);
    Input::Poll(0);
    src.HandleEvent(finger(SDL_FINGERDOWN, 77, 0.1f, 0.1f));  // reuses the freed id 0
    Input::Poll(0);
    ASSERT_EQ(Input::touchCount(), 2);
    // Finger 42 now comes first in the list, so index and fingerId differ: the new finger is at
    // index 1 with id 0.
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
}

TEST_F(SdlInputTest, SynthesisedEventsAreNotCountedTwice) {
    EXPECT_FALSE(src.HandleEvent(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)));
    SDL_Event m{};
    m.type = SDL_MOUSEBUTTONDOWN;
    m.button.which = SDL_TOUCH_MOUSEID;
    m.button.button = SDL_BUTTON_LEFT;
    EXPECT_FALSE(src.HandleEvent(m));
    m.button.which = 0;
    m.button.x = 100;
    m.button.y = 100;
    EXPECT_TRUE(src.HandleEvent(m));
    Input::Poll(0);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // Mouse events come in points: (100, 100) doubles to (200, 200) pixels, and y flips to 1600 -
    // 200 = 1400.
    EXPECT_EQ(Input::mousePosition(), Vec2(200, 1400));
}

TEST_F(SdlInputTest, KeysTiltAndTurnTheVirtualDevice) {
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_r;
    src.HandleEvent(k);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(Screen::width(), 1600);
    const Vec3 before = Sensors::acceleration();
    k.key.keysym.sym = SDLK_LEFT;
    src.HandleEvent(k);
    EXPECT_NE(Sensors::acceleration(), before);
    k.key.keysym.sym = SDLK_ESCAPE;
    src.HandleEvent(k);
    Input::Poll(0);
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    SDL_Event f{};
    f.type = SDL_WINDOWEVENT;
    f.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // The finger must be down and polled before focus goes, or there would be no running touch to
    // cancel.
    src.HandleEvent(finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
    Input::Poll(0);
    src.HandleEvent(f);
    Input::Poll(0);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
}

// The app's own keys, '?' included: SDL reports it as shift + '/' on most layouts.
TEST_F(SdlInputTest, AppKeysArriveUnderTheirNames) {
    const struct {
        SDL_Keycode sym;
        Uint16 mod;
        Key key;
    } cases[] = {{SDLK_b, 0, Key::B},
                 {SDLK_F1, 0, Key::F1},
                 {SDLK_SLASH, KMOD_LSHIFT, Key::Question},
                 {SDLK_QUESTION, 0, Key::Question}};
    for (const auto& c : cases) {
        SDL_Event k{};
        k.type = SDL_KEYDOWN;
        k.key.keysym.sym = c.sym;
        k.key.keysym.mod = c.mod;
        EXPECT_TRUE(src.HandleEvent(k)) << int(c.key);
        Input::Poll(0);
        EXPECT_TRUE(Input::GetKeyDown(c.key)) << int(c.key);
        k.type = SDL_KEYUP;
        src.HandleEvent(k);
        // Two polls let the release pass completely. The last two cases share Key::Question, so a
        // key still held would give no new press.
        Input::Poll(0);
        Input::Poll(0);
    }
    SDL_Event slash{};
    slash.type = SDL_KEYDOWN;
    slash.key.keysym.sym = SDLK_SLASH;
    EXPECT_FALSE(src.HandleEvent(slash)) << "a plain '/' is no key of ours";
}

}  // namespace
}  // namespace pf
