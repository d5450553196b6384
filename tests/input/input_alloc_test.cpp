// Once warm, a frame of the input module allocates nothing: raycasts, the pointer table, the
// target search and dispatch reuse their storage. This program counts the calls of the global
// allocation functions (support/counting_allocator).
#include "input_test_support.h"

#include "support/counting_allocator.h"

namespace {

using namespace inputtest;

// Counts instead of logging, so the handlers themselves allocate nothing.
class Counter : public pf::Component,
                public pf::IPointerDownHandler,
                public pf::IPointerUpHandler,
                public pf::IDragHandler,
                public IFirstTchHandler,
                public IFirstTchCancelHandler,
                public IFirstTchUpInsideHandler,
                public IFirstTchDragHandler,
                public ITchStayHandler,
                public ITchDragHandler {
public:
    int events = 0;
    void OnPointerDown(pf::PointerEventData&) override { ++events; }
    void OnPointerUp(pf::PointerEventData&) override { ++events; }
    void OnDrag(pf::PointerEventData&) override { ++events; }
    void OnFirstTchDown(PointerData&) override { ++events; }
    void OnFirstTchUp(PointerData&) override { ++events; }
    void OnFirstTchCancel(PointerData&) override { ++events; }
    void OnFirstTchUpInside(PointerData&) override { ++events; }
    void OnFirstTchBeginDrag(PointerData&) override { ++events; }
    void OnFirstTchDrag(PointerData&, bool) override { ++events; }
    void OnFirstTchEndDrag(PointerData&) override { ++events; }
    void OnFirstTchCancelDrag(PointerData&) override { ++events; }
    void OnTchStay(PointerData&) override { ++events; }
    void OnTchDrag(PointerData&, bool) override { ++events; }
};

class InputAllocTest : public uitest::UISceneTest {};

TEST_F(InputAllocTest, WarmFramesOfTapsDragsAndTwoFingersAllocateNothing) {
    MakeEventSystem();
    esGo->AddComponent<HInputModule>();
    auto* area = MakeImage("area", {0, 0, kW, kH})->AddComponent<Counter>();
    pf::GameObject* btn = MakeImage("btn", {100, 100, 100, 100});
    auto* button = btn->AddComponent<Counter>();
    MakeImage("icon", {120, 120, 20, 20}, btn);

    // One round: a tap on the button, a drag on the area with a second finger joining and leaving.
    auto round = [&] {
        Down(1, {150, 150});
        Frame();
        Up(1);
        Frame();
        Down(2, {300, 300});
        Frame();
        for (int i = 1; i <= 5; ++i) {
            Move(2, {300.f + 10.f * i, 300.f});
            Frame();
        }
        Down(3, {50, 600});
        Frame();
        Move(3, {60, 610});
        Move(2, {360, 310});
        Frame();
        Up(3);
        Up(2);
        Frame();
    };
    round();  // warm: pools, scratch lists, the tween and task lists of the frame loop
    round();
    const int before = area->events + button->events;

    long allocations = 0;
    {
        testsupport::CountAllocations counting;
        round();
        allocations = counting.count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(area->events + button->events, before) << "the round really delivered events";
}

}  // namespace
