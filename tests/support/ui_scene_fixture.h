#pragma once
// Fixture for UI tests: a fresh engine on a virtual clock, tweens hooked into the frame loop, one
// screen-space canvas of a pinned size, and an event system whose input can be scripted exactly
// (FakeInput) — touches in any phase, including a press and release inside one frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/input/touch.h"
#include "platform/scene/scene.h"
#include "platform/tween/engine_hook.h"
#include "platform/tween/tween.h"
#include "platform/ui/base_input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_image.h"

namespace uitest {

// Input the test sets frame by frame. Touches stay as set until changed; the mouse button
// edges (down/up) are cleared after each frame by Frame().
class FakeInput : public pf::BaseInput {
public:
    std::vector<pf::Touch> touches;
    pf::Vec2 mouse{0, 0};
    bool mouseHeld = false, mouseDown = false, mouseUp = false;

    int touchCount() const override { return static_cast<int>(touches.size()); }
    pf::Touch GetTouch(int i) const override { return touches[static_cast<size_t>(i)]; }
    bool mousePresent() const override { return true; }
    pf::Vec2 mousePosition() const override { return mouse; }
    pf::Vec2 mouseScrollDelta() const override { return {0, 0}; }
    bool GetMouseButton(int b) const override { return b == 0 && mouseHeld; }
    bool GetMouseButtonDown(int b) const override { return b == 0 && mouseDown; }
    bool GetMouseButtonUp(int b) const override { return b == 0 && mouseUp; }

    void Set(std::initializer_list<pf::Touch> t) { touches.assign(t); }
    void Clear() { touches.clear(); }
};

inline pf::Touch T(int id, pf::Vec2 pos, pf::TouchPhase ph) {
    pf::Touch t;
    t.fingerId = id;
    t.position = pos;
    t.phase = ph;
    return t;
}

class UISceneTest : public ::testing::Test {
protected:
    static constexpr float kW = 400, kH = 800;

    void SetUp() override {
        clock = std::make_shared<pf::VirtualClock>(0.05);
        pf::Engine::Init({.clock = clock, .seed = 3});
        pf::tw::InstallEngineHook();
        pf::Canvas::SetScreenSizeOverride({kW, kH});
        canvasGo = pf::GameObject::CreateUI("Canvas");
        canvas = canvasGo->AddComponent<pf::Canvas>();
        canvas->Layout({kW, kH}, true);
    }

    void TearDown() override {
        pf::tw::Shutdown();
        pf::tw::SetAliveCheck(nullptr);
        pf::Engine::Shutdown();
        pf::Canvas::SetScreenSizeOverride({0, 0});
    }

    // An event system object; modules are added by the caller (after this, or before Frame()).
    pf::EventSystem* MakeEventSystem() {
        esGo = pf::GameObject::Create("EventSystem");
        es = esGo->AddComponent<pf::EventSystem>();
        es->SetInputOverride(&input);
        return es;
    }

    // A UI child of `parent` (the canvas when null) covering a pixel rect (canvas scale 1).
    pf::GameObject* MakeRect(const std::string& name, pf::Rect px, pf::GameObject* parent = nullptr) {
        pf::GameObject* go = pf::GameObject::CreateUI(name, parent ? parent : canvasGo);
        pf::RectTransform* rt = go->rectTransform();
        pf::Transform* p = go->transform()->parent();
        // Place by world pixels: anchors at the parent's centre, then solve the local position.
        rt->SetAnchorMin({0.5f, 0.5f});
        rt->SetAnchorMax({0.5f, 0.5f});
        rt->SetPivot({0.5f, 0.5f});
        rt->SetSizeDelta({px.width, px.height});
        const pf::Vec3 centre{px.x + px.width * 0.5f, px.y + px.height * 0.5f, 0.f};
        rt->SetLocalPosition(p->InverseTransformPoint(centre));
        return go;
    }
    // The same with an image on it (a raycast target).
    pf::GameObject* MakeImage(const std::string& name, pf::Rect px, pf::GameObject* parent = nullptr) {
        pf::GameObject* go = MakeRect(name, px, parent);
        go->AddComponent<pf::UIImage>();
        return go;
    }

    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            pf::Engine::Step();
            input.mouseDown = input.mouseUp = false;
            // Began/Ended/Canceled last one frame; what stays down is stationary unless changed.
            // Compacted in place: tests that count allocations run through here too.
            size_t kept = 0;
            for (pf::Touch t : input.touches) {
                if (t.phase == pf::TouchPhase::Ended || t.phase == pf::TouchPhase::Canceled) continue;
                t.phase = pf::TouchPhase::Stationary;
                input.touches[kept++] = t;
            }
            input.touches.resize(kept);
        }
    }
    // Moves a finger (phase Moved) for the next frame.
    void Move(int id, pf::Vec2 pos) {
        for (pf::Touch& t : input.touches) {
            if (t.fingerId == id) {
                t.position = pos;
                t.phase = pf::TouchPhase::Moved;
            }
        }
    }
    void Down(int id, pf::Vec2 pos) { input.touches.push_back(T(id, pos, pf::TouchPhase::Began)); }
    void Up(int id) {
        for (pf::Touch& t : input.touches) {
            if (t.fingerId == id) t.phase = pf::TouchPhase::Ended;
        }
    }

    std::shared_ptr<pf::VirtualClock> clock;
    pf::GameObject* canvasGo = nullptr;
    pf::Canvas* canvas = nullptr;
    pf::GameObject* esGo = nullptr;
    pf::EventSystem* es = nullptr;
    FakeInput input;
};

}  // namespace uitest
