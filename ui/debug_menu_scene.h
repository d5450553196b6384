#pragma once
// The developer page (shown when the preference DebugShowMenuBtn is set, or with --debug): the
// frame-rate counter, the draw-quality state, and switches for the safe area, the on-screen buttons
// and test adverts. Main thread only; call while building a scene.
#include "platform/scene/component.h"
#include "ui/value_providers.h"

struct MenuPage;
namespace pf {
class GameObject;
}

// The debug switches as a toggle provider: id 0 DebugShowFPS, 1 DebugDisableSafeArea,
// 2 DebugHideScBtns, 3 DebugDisableTestAds. Turning the safe-area switch lays the screen out again.
class DebugPrefToggles : public pf::Component, public ICellToggleCtrlValue {
public:
    enum Id { SHOW_FPS = 0, DISABLE_SAFE_AREA = 1, HIDE_SC_BTNS = 2, DISABLE_TEST_ADS = 3 };
    // The object of the on-screen button row, and how the switch hides it.
    static constexpr const char* SC_BTNS_ROW = "ScBtnsRow";
    static void ApplyHideScBtns(pf::GameObject* row, bool hide);
    bool GetToggleVal(int32_t id) override;
    void SetToggleVal(int32_t id, bool value) override;
    bool GetToggleDefault(int32_t) override { return false; }
    bool SholdShowToggle(int32_t) override { return true; }
};

void BuildDebugMenu(const MenuPage& page);
