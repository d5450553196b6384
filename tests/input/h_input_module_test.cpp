// The first-touch input module: event order for one pointer, the valid-pointer rules with several
// fingers, enter/exit, the mouse path, focus loss and vanished touches, the touch-disabled flag
// (also held over a loading period), and the oldest-two query.
#include "input/h_input_module.h"

#include "input_test_support.h"
#include "platform/scene/application.h"

namespace {

using namespace inputtest;
using pf::TouchPhase;
using uitest::T;

// Raises the touch-disabled flag every frame, as the loading scene does while touching is not
// allowed. It updates after the event system, so the flag it raises holds for the next pass.
class DTRaiser : public pf::Component {
protected:
    void Update() override { HInputModule::SetDT(); }
};

const pf::Vec2 kBtn{150, 150};
const pf::Vec2 kSlider{150, 525};
const pf::Vec2 kFree{300, 300};

TEST_F(InputModuleTest, OnePointerFromPressToRelease) {
    Down(1, kBtn);
    Frame();
    EXPECT_EQ(Take(), (Events{"btn:down#1", "btn:F.Down#1"}));
    EXPECT_EQ(HInputModule::GetValidP(), module->FindPointer(1));
    EXPECT_EQ(HInputModule::BeganCnt, 1);

    Move(1, kBtn + pf::Vec2(1, 0));  // one pixel begins the drag
    Frame();
    EXPECT_EQ(Take(), (Events{"btn:beginDrag#1", "btn:F.BeginDrag#1", "btn:TchDrag(begin)#1", "btn:F.Drag(begin)#1"}));

    Move(1, kBtn + pf::Vec2(5, 0));
    Frame();
    EXPECT_EQ(Take(), (Events{"btn:drag#1", "btn:TchDrag#1", "btn:F.Drag#1"}));

    Frame();  // still: stays, not drags; still dragging
    EXPECT_EQ(Take(), (Events{"btn:Stay#1", "btn:F.Stay#1"}));
    EXPECT_TRUE(module->FindPointer(1)->dragging);

    Up(1);
    Frame();
    EXPECT_EQ(Take(), (Events{"btn:endDrag#1", "btn:F.EndDrag#1", "btn:F.Up#1", "btn:F.UpInside#1", "btn:up#1"}));
    EXPECT_EQ(module->TchPCnt(), 0);
    EXPECT_EQ(HInputModule::GetValidP(), nullptr);
    EXPECT_EQ(HInputModule::EndCnt, 1);
}

TEST_F(InputModuleTest, TapInsideOneFrameIsPressedAndReleasedInTheSamePass) {
    input.Set({T(4, kBtn + pf::Vec2(-20, -20), TouchPhase::Ended)});  // a record that never existed
    Frame();
    EXPECT_EQ(Take(), (Events{"btn:down#4", "btn:F.Down#4", "btn:F.Up#4", "btn:F.UpInside#4", "btn:up#4"}));
    EXPECT_EQ(module->TchPCnt(), 0);
    EXPECT_EQ(HInputModule::BeganCnt, 1);
    EXPECT_EQ(HInputModule::EndCnt, 1);
    EXPECT_EQ(HInputModule::WholeTchCnt, 1);
}

TEST_F(InputModuleTest, HitOnAPlainChildReachesTheReactingParent) {
    Down(1, {130, 130});  // on the icon
    Frame();
    EXPECT_EQ(Take(), (Events{"btn:down#1", "btn:F.Down#1"}));
    PointerData* p = module->FindPointer(1);
    EXPECT_EQ(p->rawPressTarget(), btnIcon);
    EXPECT_EQ(p->pressTarget(), btn);
    EXPECT_EQ(p->dragTarget(), btn);
}

TEST_F(InputModuleTest, SecondFingerCancelsTheFirstsGestureAndTheFirstNeverRegainsIt) {
    Down(1, kSlider);
    Frame();
    Move(1, kSlider + pf::Vec2(10, 0));
    Frame();
    Take();

    Down(2, kFree);
    Frame();
    EXPECT_EQ(Take(), (Events{"slider:Stay#1", "slider:F.Stay#1", "area:down#2", "slider:F.Cancel#1",
                              "slider:F.CancelDrag#1", "area:F.Down#2"}));
    EXPECT_EQ(HInputModule::GetValidP(), module->FindPointer(2));

    Move(1, kSlider + pf::Vec2(20, 0));
    Frame();
    EXPECT_EQ(Take(), (Events{"slider:drag#1", "slider:TchDrag#1", "area:Stay#2", "area:F.Stay#2"}));

    Up(2);  // the valid finger lifts
    Frame();
    EXPECT_EQ(Take(), (Events{"slider:Stay#1", "area:F.Up#2", "area:F.UpInside#2", "area:up#2"}));
    EXPECT_EQ(HInputModule::GetValidP(), nullptr);

    Move(1, kSlider + pf::Vec2(30, 0));
    Frame();
    EXPECT_EQ(Take(), (Events{"slider:drag#1", "slider:TchDrag#1"})) << "no first-touch events any more";
    Up(1);
    Frame();
    EXPECT_EQ(Take(), (Events{"slider:endDrag#1", "slider:up#1"}));

    Down(3, kBtn);  // first-touch events resume with the next press
    Frame();
    EXPECT_EQ(Take(), (Events{"btn:down#3", "btn:F.Down#3"}));
}

TEST_F(InputModuleTest, LeavingAndReenteringThePressTarget) {
    Down(1, kBtn);
    Frame();
    Move(1, {130, 130});  // onto the icon: same reacting object, no exit
    Frame();
    Take();
    Move(1, kFree);
    Frame();
    EXPECT_EQ(Take(), (Events{"btn:F.Exit#1", "btn:drag#1", "btn:TchDrag#1", "btn:F.Drag#1"}));
    Move(1, kBtn);
    Frame();
    EXPECT_EQ(Take(), (Events{"btn:F.Enter#1", "btn:drag#1", "btn:TchDrag#1", "btn:F.Drag#1"}));
    Move(1, kFree);
    Frame();
    Take();
    Up(1);
    Frame();
    EXPECT_EQ(Take(), (Events{"btn:endDrag#1", "btn:F.EndDrag#1", "btn:F.Up#1", "btn:up#1"}))
        << "released outside: no up-inside";
}

TEST_F(InputModuleTest, MouseIsOneFingerOnlyWhileNoFingerIsDown) {
    input.mouse = kBtn;
    Frame();  // moving without the button does nothing
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(module->TchPCnt(), 0);

    input.mouseHeld = input.mouseDown = true;
    Frame();
    EXPECT_EQ(Take(), (Events{"btn:down#100", "btn:F.Down#100"}));
    input.mouse = kBtn + pf::Vec2(3, 3);
    Frame();
    EXPECT_EQ(Take(), (Events{"btn:beginDrag#100", "btn:F.BeginDrag#100", "btn:TchDrag(begin)#100",
                              "btn:F.Drag(begin)#100"}));
    input.mouseHeld = false;
    input.mouseUp = true;
    Frame();
    EXPECT_EQ(Take(), (Events{"btn:endDrag#100", "btn:F.EndDrag#100", "btn:F.Up#100", "btn:F.UpInside#100",
                              "btn:up#100"}));

    // While a finger is down the mouse is not read.
    Down(1, kFree);
    input.mouseHeld = input.mouseDown = true;
    input.mouse = kBtn;
    Frame();
    EXPECT_EQ(Take(), (Events{"area:down#1", "area:F.Down#1"}));
}

TEST_F(InputModuleTest, FocusLossCancelsAndResetsWithoutUpEvents) {
    Down(1, kSlider);
    Frame();
    Move(1, kSlider + pf::Vec2(10, 0));
    Frame();
    Down(2, kFree);
    Frame();
    Take();

    pf::Application::SendFocus(false);
    EXPECT_EQ(Take(), (Events{"area:F.Cancel#2", "slider:Reset#1", "area:Reset#2"}));
    EXPECT_EQ(module->TchPCnt(), 0);
    Frame();  // unfocused passes do nothing
    EXPECT_TRUE(Take().empty());

    pf::Application::SendFocus(true);
    Frame();  // fingers still down start as new presses
    EXPECT_EQ(Take(), (Events{"slider:down#1", "slider:F.Down#1", "area:down#2", "slider:F.Cancel#1", "area:F.Down#2"}));

    pf::Application::SendPause(true);
    EXPECT_EQ(Take(), (Events{"area:F.Cancel#2", "slider:Reset#1", "area:Reset#2"}));
}

TEST_F(InputModuleTest, TouchesThatVanishWithoutAnEndAreResetOnTheNextEmptyPass) {
    Down(1, kSlider);
    Frame();
    Move(1, kSlider + pf::Vec2(4, 0));
    Frame();
    Take();
    input.Clear();  // the platform forgot the finger
    Frame();
    EXPECT_EQ(Take(), (Events{"slider:F.Cancel#1", "slider:F.CancelDrag#1", "slider:Reset#1"}));
    EXPECT_EQ(module->TchPCnt(), 0);
}

TEST_F(InputModuleTest, CancelledTouchGetsTheReleaseStepsButNoUpInside) {
    Down(1, kBtn);
    Frame();
    Take();
    for (pf::Touch& t : input.touches) t.phase = TouchPhase::Canceled;
    Frame();
    EXPECT_EQ(Take(), (Events{"btn:F.Up#1", "btn:up#1"}));
}

TEST_F(InputModuleTest, TouchDisabledPressKeepsNoTargetForItsWholeLife) {
    Down(1, kBtn);
    Frame();
    Take();
    // A loading period: the touch-disabled flag is raised every frame before the module runs.
    auto* raiser = esGo->AddComponent<DTRaiser>();
    HInputModule::SetDT();
    Down(2, kFree);
    Frame();
    EXPECT_EQ(Take(), (Events{"btn:Stay#1", "btn:F.Stay#1", "btn:F.Cancel#1"}))
        << "the blocked press still takes the valid role";
    EXPECT_EQ(HInputModule::GetValidP(), module->FindPointer(2));
    EXPECT_EQ(module->FindPointer(2)->pressTarget(), nullptr);
    Frame(3);
    Take();

    raiser->SetEnabled(false);  // loading done; the finger is still held
    Frame();
    EXPECT_FALSE(HInputModule::IsDT);
    Move(2, kFree + pf::Vec2(30, 0));
    Frame();
    Up(2);
    Frame();
    std::vector<std::string> rest = Take();
    for (const std::string& e : rest) EXPECT_EQ(e.find("#2"), std::string::npos) << e;
    Down(3, kFree);
    Frame();
    EXPECT_EQ(Take(), (Events{"btn:Stay#1", "area:down#3", "area:F.Down#3"}));
}

TEST_F(InputModuleTest, RetargetingAPointerRedirectsItsLaterEvents) {
    Down(1, kBtn);
    Frame();
    Take();
    PointerData* p = module->FindPointer(1);
    p->SetPressTarget(slider);
    p->SetDragTarget(slider);
    EXPECT_EQ(p->lastPressTarget(), btn);
    Move(1, kBtn + pf::Vec2(2, 2));
    Frame();
    Up(1);
    Frame();
    EXPECT_EQ(Take(), (Events{"slider:beginDrag#1", "slider:F.BeginDrag#1", "slider:TchDrag(begin)#1",
                              "slider:F.Drag(begin)#1", "slider:endDrag#1", "slider:F.EndDrag#1", "slider:F.Up#1",
                              "slider:up#1"}));
}

TEST_F(InputModuleTest, OldestTwoTouches) {
    PointerData *p0 = nullptr, *p1 = nullptr;
    EXPECT_FALSE(module->GetOldTwoTch(p0, p1));
    Down(5, kFree);
    Frame();
    EXPECT_FALSE(module->GetOldTwoTch(p0, p1));
    EXPECT_EQ(p0, nullptr);
    Down(3, kFree);
    Frame();
    ASSERT_TRUE(module->GetOldTwoTch(p0, p1));
    EXPECT_EQ(p0->pointerId, 5);  // table order
    EXPECT_EQ(p1->pointerId, 3);
    Down(7, kFree);
    Frame();
    // Three: by press time. Make the newest record look oldest.
    module->FindPointer(7)->clickTime = -1.f;
    ASSERT_TRUE(module->GetOldTwoTch(p0, p1));
    EXPECT_EQ(p0->pointerId, 7);
    EXPECT_EQ(p1->pointerId, 5);
    EXPECT_NE(module->ToString().find("id=7"), std::string::npos);
}

}  // namespace
