/*
 * Turns pointer dispatch into plain text that a test can compare whole. The fixture builds the
 * scene and the module, a test moves fingers and runs frames, the handlers append entries to a
 * shared log, and Take hands over what has gathered since the log was last cleared. Since the
 * recorders write to that one log, a comparison also checks the order of events between objects,
 * not just within one.
 */
#pragma once
// A component that implements every touch handler and logs what it receives, plus the scene the
// input module tests share: a full-screen "area" behind a "btn" and a "slider".
#include "input/h_input_module.h"
#include "input/tch_handlers.h"
#include "support/ui_scene_fixture.h"

#include <string>
#include <vector>

namespace inputtest {

// A static local of an inline function is one vector for the whole program, however many sources
// include this header, so it outlives each test and has to be cleared between them.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// The F. prefix marks the first-touch callbacks, so the log shows when a finger that lost the
// valid role still gets the ordinary ones.
class Recorder : public pf::Component,
                 public pf::IPointerDownHandler,
                 public pf::IPointerUpHandler,
                 public pf::IBeginDragHandler,
                 public pf::IDragHandler,
                 public pf::IEndDragHandler,
                 public IFirstTchHandler,
                 public IFirstTchCancelHandler,
                 public IFirstTchEnterExitHandler,
                 public IFirstTchUpInsideHandler,
                 public IFirstTchDragHandler,
                 public IFirstTchStayHandler,
                 public ITchStayHandler,
                 public ITchDragHandler,
                 public ITchResetForError {
public:
    explicit Recorder(std::string n) : label(std::move(n)) {}
    std::string label;
    // When false, a finger held still adds no stay entries frame after frame.
    bool logStays = true;

    void OnPointerDown(pf::PointerEventData& p) override { L("down", p); }
    void OnPointerUp(pf::PointerEventData& p) override { L("up", p); }
    void OnBeginDrag(pf::PointerEventData& p) override { L("beginDrag", p); }
    void OnDrag(pf::PointerEventData& p) override { L("drag", p); }
    void OnEndDrag(pf::PointerEventData& p) override { L("endDrag", p); }
    void OnFirstTchDown(PointerData& p) override { L("F.Down", p); }
    void OnFirstTchUp(PointerData& p) override { L("F.Up", p); }
    void OnFirstTchCancel(PointerData& p) override { L("F.Cancel", p); }
    void OnFirstTchEnter(PointerData& p) override { L("F.Enter", p); }
    void OnFirstTchExit(PointerData& p) override { L("F.Exit", p); }
    void OnFirstTchUpInside(PointerData& p) override { L("F.UpInside", p); }
    void OnFirstTchBeginDrag(PointerData& p) override { L("F.BeginDrag", p); }
    void OnFirstTchDrag(PointerData& p, bool b) override { L(b ? "F.Drag(begin)" : "F.Drag", p); }
    void OnFirstTchEndDrag(PointerData& p) override { L("F.EndDrag", p); }
    void OnFirstTchCancelDrag(PointerData& p) override { L("F.CancelDrag", p); }
    void OnFirstTchStay(PointerData& p) override {
        if (logStays) L("F.Stay", p);
    }
    void OnTchStay(PointerData& p) override {
        if (logStays) L("Stay", p);
    }
    void OnTchDrag(PointerData& p, bool b) override { L(b ? "TchDrag(begin)" : "TchDrag", p); }
    void OnTchReset(PointerData& p) override { L("Reset", p); }

private:
    // The recorder labelled btn, told of a first-touch press by pointer 1, writes btn:F.Down#1.
    // Tests compare this text exactly, so a change of format breaks them.
    void L(const char* what, const pf::PointerEventData& p) {
        Log().push_back(label + ":" + what + "#" + std::to_string(p.pointerId));
    }
};

class InputModuleTest : public uitest::UISceneTest {
protected:
    void SetUp() override {
        UISceneTest::SetUp();
        Log().clear();
        MakeEventSystem();
        module = esGo->AddComponent<HInputModule>();
        area = MakeImage("area", {0, 0, kW, kH});
        area->AddComponent<Recorder>("area");
        btn = MakeImage("btn", {100, 100, 100, 100});
        btn->AddComponent<Recorder>("btn");
        // A plain child under the button: hits on it find the button as reacting object.
        btnIcon = MakeImage("icon", {120, 120, 20, 20}, btn);
        slider = MakeImage("slider", {100, 500, 200, 50});
        slider->AddComponent<Recorder>("slider");
        Frame();  // lay out, start the module
        // Drops whatever the first frame logged, so the first Take holds the test's own events
        // alone.
        Log().clear();
    }
    void TearDown() override {
        Log().clear();
        // The flag is static and could otherwise stay raised into the next test, whose presses
        // would then get no target.
        HInputModule::IsDT = false;
        UISceneTest::TearDown();
    }
    std::vector<std::string> Take() {
        auto out = Log();
        Log().clear();
        return out;
    }

    HInputModule* module = nullptr;
    pf::GameObject* area = nullptr;
    pf::GameObject* btn = nullptr;
    pf::GameObject* btnIcon = nullptr;
    pf::GameObject* slider = nullptr;
};

using Events = std::vector<std::string>;

}  // namespace inputtest
