#pragma once
// Probes for the menu framework tests: a UIChildH that logs its four hooks.
#include "screen/sc_size_m.h"
#include "support/ui_scene_fixture.h"
#include "ui/canvas_group_h.h"
#include "ui/ui_child_h.h"

#include <string>
#include <vector>

namespace uitest {

inline std::vector<std::string>& HookLog() {
    static std::vector<std::string> log;
    return log;
}

class HookProbe : public UIChildH {
public:
    explicit HookProbe(std::string n) : label(std::move(n)) {}
    std::string label;

protected:
    void OnEnableUI() override { HookLog().push_back(label + ".OnEnableUI"); }
    void OnDisableUI() override { HookLog().push_back(label + ".OnDisableUI"); }
    void OnShowed() override { HookLog().push_back(label + ".OnShowed"); }
    void OnHided() override { HookLog().push_back(label + ".OnHided"); }
};

class MenuTest : public UISceneTest {
protected:
    void SetUp() override {
        UISceneTest::SetUp();
        HookLog().clear();
    }
    void TearDown() override {
        HookLog().clear();
        UISceneTest::TearDown();
    }
    std::vector<std::string> TakeHooks() {
        auto out = HookLog();
        HookLog().clear();
        return out;
    }
    // An inactive holder under the canvas: build below it, set fields, then activate it, so that
    // creation steps see the authored fields.
    pf::GameObject* Holder(const std::string& name = "holder") {
        pf::GameObject* h = MakeRect(name, {0, 0, kW, kH});
        h->SetActive(false);
        return h;
    }
    CanvasGroupH* Node(pf::GameObject* go) { return go->AddComponent<CanvasGroupH>(); }
};

using Hooks = std::vector<std::string>;

// Screen metrics for a canvas of scale 1: one screen pixel is one UI unit (the test canvas is not
// scaled), so drags convert 1:1. Undo with ScSizeM::ResetStatics().
inline void OnePixelPerUIUnit() {
    ScSizeM::CanvRefRes = 1000.f;
    ScSizeM::RevScrnShort = 1.f / 1000.f;
    ScSizeM::ScrnShort = 1000.f;
}

}  // namespace uitest
