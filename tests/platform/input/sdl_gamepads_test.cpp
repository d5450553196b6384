// A game controller as SDL's virtual joystick presents it, plugged in after start: it is picked
// up, its left stick tilts the emulated device and lets it rest again, its right stick and
// triggers are a finger stirring at the centre, A taps there, and the haptics rumble it.
#include "platform/input/sdl_gamepads.h"

#include "platform/device/screen.h"
#include "platform/device/sensors.h"
#include "platform/device/virtual_device.h"
#include "platform/input/input.h"
#include "platform/input/sdl_event_pump.h"
#include "platform/input/sdl_input_source.h"
#include "platform/native/haptic_sdl.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pf {
namespace {

std::vector<Uint16>& Rumbles() {
    static std::vector<Uint16> r;
    return r;
}
int SDLCALL RecordRumble(void*, Uint16 low, Uint16) {
    Rumbles().push_back(low);
    return 0;
}

class SdlGamepadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        Input::Reset();
        Rumbles().clear();
        VirtualDeviceConfig c;
        c.width = 800;
        c.height = 1600;
        VirtualDevice::Install(c);
        rest = VirtualDevice::config().acceleration;
    }
    void TearDown() override {
        if (index >= 0) SDL_JoystickDetachVirtual(index);
        Input::Reset();
        VirtualDevice::Uninstall();
        Screen::Reset();
        Sensors::Reset();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    void Plug() {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "Virtual Pad";
        d.Rumble = &RecordRumble;
        index = SDL_JoystickAttachVirtualEx(&d);
        ASSERT_GE(index, 0) << SDL_GetError();
        joy = SDL_JoystickOpen(index);
        ASSERT_NE(joy, nullptr);
    }
    void Axis(SDL_GameControllerAxis a, Sint16 v) { SDL_JoystickSetVirtualAxis(joy, a, v); }
    // One frame: SDL's events through the pump, then the input of the frame.
    void Frame(SdlEventPump& pump) {
        pump.Pump();
        Input::Poll(0);
    }
    Vec3 Tilt() const { return VirtualDevice::config().acceleration; }
    static float Distance(Vec3 a, Vec3 b) { return std::sqrt(glm::dot(a - b, a - b)); }

    SdlInputSource input;
    Vec3 rest{0.f};
    int index = -1;
    SDL_Joystick* joy = nullptr;
};

TEST_F(SdlGamepadsTest, APadPluggedInLaterTiltsAndLetsGo) {
    SdlEventPump pump(&input, {});
    EXPECT_EQ(pump.gamepads(), 0);
    Plug();
    Frame(pump);
    ASSERT_EQ(pump.gamepads(), 1);

    Axis(SDL_CONTROLLER_AXIS_LEFTX, 3000);  // inside the dead zone: a resting thumb
    Frame(pump);
    EXPECT_EQ(Tilt(), rest);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Frame(pump);
    const Vec3 right = Tilt();
    EXPECT_GT(Distance(right, rest), 0.3f);                     // a full push is a clear tilt...
    EXPECT_NEAR(glm::length(right), glm::length(rest), 1e-4f);  // ...of the same gravity
    Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    Frame(pump);
    EXPECT_LT(Tilt().x * right.x, 0.f);  // the other way
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    Frame(pump);
    EXPECT_LT(Distance(Tilt(), rest), 1e-5f);

    SDL_JoystickClose(joy);
    SDL_JoystickDetachVirtual(index);
    index = -1;
    Frame(pump);
    EXPECT_EQ(pump.gamepads(), 0);
}

TEST_F(SdlGamepadsTest, TheRightStickAndTriggersStirAtTheCentreAndATaps) {
    Plug();
    SdlEventPump pump(&input, {});
    Frame(pump);
    const Vec2 centre{400.f, 800.f};
    const float reach = SdlGamepads::STIR_REACH * 800.f;

    Axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    Frame(pump);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, SdlGamepads::FINGER_BASE);
    EXPECT_NEAR(Input::GetTouch(0).position.x, centre.x + reach, 1.f);
    EXPECT_NEAR(Input::GetTouch(0).position.y, centre.y, 1.f);
    Axis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
    Axis(SDL_CONTROLLER_AXIS_RIGHTY, -32768);  // up on the stick is up on the screen
    Frame(pump);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_GT(Input::GetTouch(0).position.y, centre.y + reach * 0.9f);
    Axis(SDL_CONTROLLER_AXIS_RIGHTY, 0);
    Frame(pump);
    Frame(pump);
    EXPECT_EQ(Input::touchCount(), 0);  // lifted

    Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    Frame(pump);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_NEAR(Input::GetTouch(0).position.x, centre.x, 1.f);
    Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);  // a virtual pad's trigger at rest
    Frame(pump);
    Frame(pump);
    EXPECT_EQ(Input::touchCount(), 0);

    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 1);
    Frame(pump);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, SdlGamepads::FINGER_BASE + 1);
    EXPECT_NEAR(Input::GetTouch(0).position.y, centre.y, 1.f);
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 0);
    Frame(pump);
    Frame(pump);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(SdlGamepadsTest, APadsAccelerometerTiltsLikeAPhoneLyingOnItsBack) {
    SdlEventPump pump(&input, {});
    SDL_Event e{};
    e.type = SDL_CONTROLLERSENSORUPDATE;
    e.csensor.sensor = SDL_SENSOR_ACCEL;
    e.csensor.data[1] = 9.80665f;  // held flat: the reaction to gravity out of its face
    pump.Handle(e);
    EXPECT_NEAR(Sensors::acceleration().z, -1.f, 1e-5f);
    EXPECT_NEAR(Sensors::acceleration().y, 0.f, 1e-5f);
    e.csensor.data[1] = 0.f;
    e.csensor.data[2] = -9.80665f;  // stood on its grips, face to the player: a phone upright
    pump.Handle(e);
    EXPECT_NEAR(Sensors::acceleration().y, -1.f, 1e-5f);
}

TEST_F(SdlGamepadsTest, HapticsRumbleAPadPluggedInAfterThem) {
    const auto haptic = SdlGamepadHaptic::Create();
    ASSERT_TRUE(haptic);
    EXPECT_FALSE(haptic->IsSupport());
    Plug();
    EXPECT_TRUE(haptic->IsSupport());
    haptic->Impact(2);  // heavy: both motors at full strength
    haptic->Selection();
    ASSERT_EQ(Rumbles().size(), 2u);
    EXPECT_EQ(Rumbles()[0], 0xFFFF);
    EXPECT_LT(Rumbles()[1], 0x8000);
}

}  // namespace
}  // namespace pf
