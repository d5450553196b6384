// Safe-area layout and the rotation lock on the virtual device: margins by inset, a notch that
// turns with the phone, the debug switch, size followers, a half turn that keeps the size, a phone
// lying flat, two pages that allow rotation, and keeping awake on handheld devices only.
#include "core/update_m.h"
#include "platform/device/desktop_sleep.h"
#include "platform/device/device_info.h"
#include "platform/device/screen.h"
#include "platform/device/virtual_device.h"
#include "platform/scene/rect_transform.h"
#include "screen/device_sleep_m.h"
#include "screen/lock_scrn_rot_m.h"
#include "screen/sc_size_m.h"
#include "screen/ui_scrn_safe_area.h"
#include "ui/menu_prefs.h"
#include "ui/ui_test_support.h"

namespace {

using namespace uitest;

// Menu fixture for screens that change shape. The screen, the size manager, the rotation lock and
// the preferences hold process-wide state, so TearDown resets them; a test that needs the phone
// calls Phone before it builds its UI.
class SafeAreaTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        pf::Screen::Reset();
        ScSizeM::ResetStatics();
    }
    void TearDown() override {
        pf::VirtualDevice::Uninstall();
        pf::Screen::Reset();
        ScSizeM::ResetStatics();
        LockScrnRotM::ResetForTests();
        // Undoes DebugDisableSafeArea, which would otherwise leave full-screen anchors for later
        // tests.
        MenuPrefs() = AppData{};
        MenuTest::TearDown();
    }
    // A phone of 1080 x 2400 with a 132-pixel notch at the top of its portrait frame.
    void Phone(int orientation = 1) {
        pf::VirtualDeviceConfig c;
        c.insetTop = 132;
        c.orientation = orientation;
        // Width and height describe the screen as it is held, so landscape swaps them; the inset
        // stays given in the portrait frame.
        if (orientation == 3 || orientation == 4) std::swap(c.width, c.height);
        pf::VirtualDevice::Install(c);
        ScSizeM::checkChangeScreenSize();
    }
    // 10 UI units of margin on a side without an inset, -5 on a side with one, in anchors.
    static pf::Vec4 Margins(const pf::RectTransform* rt, float w, float h) {
        // Left, bottom, right, top in pixels. Upper anchors count from the far side: on a width of
        // 1080, anchorMax.x = 0.99 is a right margin of 10.8.
        return {rt->anchorMin().x * w, rt->anchorMin().y * h, (1.f - rt->anchorMax().x) * w,
                (1.f - rt->anchorMax().y) * h};
    }
};

TEST_F(SafeAreaTest, MarginsFollowTheNotchAsThePhoneTurns) {
    Phone();
    pf::GameObject* h = Holder();
    h->AddComponent<CanvasGrpHRoot>();
    auto* safe = MakeRect("safe", {0, 0, kW, kH}, h)->AddComponent<UIScrnSafeArea>();
    auto* adjust = MakeRect("menu", {0, 0, kW, kH}, h)->AddComponent<UIAreaAdjust>();
    h->SetActive(true);
    Frame();
    ScSizeM::checkChangeScreenSize();  // nothing changed: no events
    EXPECT_EQ(safe->lastSafeArea().height, 0.f) << "the first application waits for a size event";

    struct Case {
        int orientation;
        float w, h;
        pf::Vec4 margins;  // left, bottom, right, top in pixels; 1 UI unit = 1.08 px here
    };
    // 10 x 1.08 = 10.8 on a plain side, -5 x 1.08 = -5.4 on the notch side.
    const Case cases[] = {
        {1, 1080, 2400, {10.8f, 10.8f, 10.8f, -5.4f}},  // the notch at the top
        {3, 2400, 1080, {-5.4f, 10.8f, 10.8f, 10.8f}},  // landscape left: the notch on the left
    };
    for (const Case& c : cases) {
        pf::VirtualDevice::Turn(static_cast<pf::DeviceOrientation>(c.orientation));
        // The turn alone does not reach the layout: this check raises the size events that it
        // listens to.
        ScSizeM::checkChangeScreenSize();
        const pf::RectTransform* rt = adjust->gameObject()->rectTransform();
        const pf::Vec4 m = Margins(rt, c.w, c.h);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(m[i], c.margins[i], 1e-3f) << "orientation " << c.orientation << " side " << i;
    }
    const pf::RectTransform* srt = safe->gameObject()->rectTransform();
    EXPECT_NEAR(srt->anchorMin().x, 132.f / 2400.f, 1e-6f) << "the safe area starts right of the notch";

    MenuPrefs().DebugDisableSafeArea = true;
    pf::VirtualDevice::SetSize(2400, 1080);  // no change of size: apply on the next event 0
    ScSizeM::EventScrnSizeChanged0().Invoke();
    // The notch is still there, yet with the switch on the area spans the full screen.
    EXPECT_EQ(srt->anchorMin(), pf::Vec2(0.f, 0.f));
    EXPECT_EQ(srt->anchorMax(), pf::Vec2(1.f, 1.f));
}

TEST_F(SafeAreaTest, SizeFollowerEndsAlignedWithATargetThatMovesAFrameLater) {
    Phone();
    pf::GameObject* h = Holder();
    h->AddComponent<CanvasGrpHRoot>();
    pf::GameObject* target = MakeRect("target", {50, 100, 200, 300}, h);
    pf::GameObject* hub = pf::GameObject::Create("Hub");
    hub->AddComponent<UpdateM>();
    // Starts at 10 x 10 in another place, so matching corners prove that it took over the target's
    // rectangle.
    auto* follower = MakeRect("follower", {0, 0, 10, 10}, h)->AddComponent<UIMimicRectSize>();
    follower->m_Target = target->rectTransform();
    h->SetActive(true);
    Frame();
    const auto corners = [](pf::GameObject* g) {
        pf::Vec3 c[4];
        g->rectTransform()->GetWorldCorners(c);
        return pf::Vec4(c[0].x, c[0].y, c[2].x, c[2].y);
    };
    EXPECT_EQ(corners(follower->gameObject()), corners(target));
    ScSizeM::EventScrnSizeChanged2().Invoke();
    // Resized only after the event: a follower that copied once at the event would keep 200 x 300,
    // so it has to look again in the following frames.
    target->rectTransform()->SetSizeDelta({240, 320});  // a layout pass one frame after the event
    Frame(3);
    const pf::Vec4 a = corners(follower->gameObject()), b = corners(target);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], 1e-3f);
    UpdateM::ResetEvents();
}

TEST_F(SafeAreaTest, PagesThatAllowRotationUnlockAndTurnTheScreenToTheDevice) {
    Phone();
    LockScrnRotM::lockScreenRotation();
    int sizeEvents = 0;
    const HCallback<> count([&] { ++sizeEvents; });
    ScSizeM::AddEventSizeChanged0(count);
    pf::VirtualDevice::Turn(pf::DeviceOrientation::PortraitUpsideDown);  // held upside down
    // While locked, turning the phone changes neither the orientation nor the size, so this check
    // has nothing to report.
    ScSizeM::checkChangeScreenSize();
    EXPECT_EQ(pf::Screen::orientation(), pf::ScreenOrientation::Portrait) << "locked";
    EXPECT_EQ(sizeEvents, 0);

    pf::GameObject* a = pf::GameObject::Create("pageA");
    pf::GameObject* b = pf::GameObject::Create("pageB");
    // The first canceller releases the lock and turns the screen at once, without waiting for
    // another device turn.
    LockScrnRotM::AddCanceler(a->transform());
    EXPECT_EQ(pf::Screen::orientation(), pf::ScreenOrientation::PortraitUpsideDown) << "snaps to the device";
    ScSizeM::checkChangeScreenSize();
    EXPECT_EQ(sizeEvents, 1) << "the size is the same, the events are raised anyway";
    EXPECT_EQ(pf::Screen::width(), 1080);
    // A second page also holds the lock open, so removing the first one does not restore it.
    LockScrnRotM::AddCanceler(b->transform());
    pf::VirtualDevice::Turn(pf::DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(pf::Screen::orientation(), pf::ScreenOrientation::LandscapeLeft) << "follows while unlocked";
    LockScrnRotM::RemCanceler(a->transform());
    EXPECT_FALSE(LockScrnRotM::IsLocked()) << "one page still open";
    LockScrnRotM::RemCanceler(b->transform());
    EXPECT_TRUE(LockScrnRotM::IsLocked());
    // Relocking keeps the orientation of that moment, here landscape left, rather than going back
    // to portrait.
    pf::VirtualDevice::Turn(pf::DeviceOrientation::Portrait);
    EXPECT_EQ(pf::Screen::orientation(), pf::ScreenOrientation::LandscapeLeft) << "locked where it was";
    // The callback writes to a local by reference, so it must be gone from the static event before
    // the test returns.
    ScSizeM::RemEventSizeChanged0(count);
}

// Face up does not say which screen edge is the top, so there is nothing to snap to. Unlocking
// still enables autorotation, while the screen stays in portrait.
TEST_F(SafeAreaTest, APhoneLyingFlatIsNotTurnedWhenAPageOpens) {
    Phone();
    LockScrnRotM::lockScreenRotation();
    pf::VirtualDevice::Turn(pf::DeviceOrientation::FaceUp);
    pf::GameObject* a = pf::GameObject::Create("page");
    LockScrnRotM::AddCanceler(a->transform());
    EXPECT_EQ(pf::Screen::orientation(), pf::ScreenOrientation::Portrait);
    EXPECT_TRUE(pf::Screen::autorotateToLandscapeRight()) << "all orientations are enabled";
    EXPECT_TRUE(pf::Screen::autorotateToPortraitUpsideDown());
}

TEST_F(SafeAreaTest, KeepAwakeOnlyOnHandheldDevices) {
    struct Case {
        pf::DeviceType type;
        bool shown, keepsAwake;
    };
    // The stored setting is on in both rows; a desktop hides the toggle and ignores the setting.
    for (const Case& c :
         {Case{pf::DeviceType::Handheld, true, true}, Case{pf::DeviceType::Desktop, false, false}}) {
        pf::VirtualDeviceConfig cfg;
        cfg.type = c.type;
        pf::VirtualDevice::Install(cfg);
        // A known starting value, so NeverSleep afterwards can only come from the component.
        pf::Screen::SetSleepTimeout(pf::SleepTimeout::SystemSetting);
        DeviceSleepM::s_fallbackNeverSleep = true;  // stored on
        pf::GameObject* go = pf::GameObject::Create("sleep");
        auto* m = go->AddComponent<DeviceSleepM>();
        Frame();  // Start applies the stored value
        EXPECT_EQ(m->SholdShowToggle(0), c.shown);
        EXPECT_EQ(pf::Screen::sleepTimeout() == pf::SleepTimeout::NeverSleep, c.keepsAwake);
        EXPECT_EQ(pf::DesktopKeepsAwake(), c.keepsAwake);
        m->SetToggleVal(0, false);
        EXPECT_FALSE(m->GetToggleVal(0));
        // Removed at once so that the handheld row's component is gone before the desktop row
        // starts.
        pf::Object::DestroyImmediate(go);
    }
    // TearDown does not reset this static, so the stored setting is turned off here.
    DeviceSleepM::s_fallbackNeverSleep = false;
}

}  // namespace
