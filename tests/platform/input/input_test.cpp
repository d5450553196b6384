/*
 * Pushes hand-made finger, mouse and key events into Input and checks what a frame shows of them.
 * Pushed events wait until Poll turns them into touch phases and button or key edges, so the tests
 * go in rounds of push, poll and check. A phase or edge belongs to one frame, and one extra poll
 * would move it on. Input is static state shared by the whole process, so the fixture resets it
 * before and after each test.
 */
#include "platform/input/input.h"

#include <gtest/gtest.h>

namespace pf {
namespace {

using T = InputEvent::Type;

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
    static void poll() { Input::Poll(0.0); }
    // Looks a finger up by its id, since its place in the list may differ. A missing finger is
    // recorded as a failure, and the returned Canceled only lets the test go on.
    static TouchPhase phaseOf(int id) {
        for (const Touch& t : Input::touches())
            if (t.fingerId == id) return t.phase;
        ADD_FAILURE() << "no finger " << id;
        return TouchPhase::Canceled;
    }
};

TEST_F(InputTest, FingerLifecycleShowsEveryPhaseOnce) {
    Input::Push(InputEvent::Finger(T::FingerDown, 0, {10, 10}));
    poll();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(phaseOf(0), TouchPhase::Began);
    poll();
    EXPECT_EQ(phaseOf(0), TouchPhase::Stationary);
    Input::Push(InputEvent::Finger(T::FingerMove, 0, {15, 10}));
    Input::Push(InputEvent::Finger(T::FingerMove, 0, {20, 12}));
    poll();
    EXPECT_EQ(phaseOf(0), TouchPhase::Moved);
    // From (10,10) by way of (15,10) to (20,12) makes (10,2), while rawPosition keeps the place
    // where the finger went down.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(10, 2));  // moves of a frame add up
    EXPECT_EQ(Input::GetTouch(0).rawPosition, Vec2(10, 10));
    Input::Push(InputEvent::Finger(T::FingerUp, 0, {20, 12}));
    poll();
    EXPECT_EQ(phaseOf(0), TouchPhase::Ended);
    // An ended touch is listed for one frame and is gone at the next poll.
    poll();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, DownAndUpInOneFrameStillGiveABeganFrame) {
    Input::Push(InputEvent::Finger(T::FingerDown, 3, {1, 1}));
    Input::Push(InputEvent::Finger(T::FingerMove, 3, {2, 1}));
    Input::Push(InputEvent::Finger(T::FingerUp, 3, {2, 1}));
    Input::Push(InputEvent::Finger(T::FingerDown, 4, {5, 5}));  // another finger is not held back
    // Only the down of finger 3 is applied in this poll. Its move and up wait for the next one, or
    // a quick tap would end without ever showing Began.
    poll();
    EXPECT_EQ(phaseOf(3), TouchPhase::Began);
    EXPECT_EQ(phaseOf(4), TouchPhase::Began);
    poll();
    EXPECT_EQ(phaseOf(3), TouchPhase::Ended);  // the held-back move and up, a frame late
    // GetTouch takes a place in the list, not a finger id: place 0 is finger 3 here.
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(2, 1));
    EXPECT_EQ(phaseOf(4), TouchPhase::Stationary);
}

TEST_F(InputTest, BadEventsAreDroppedQuietly) {
    Input::Push(InputEvent::Finger(T::FingerDown, 0, {NAN, 1}));
    Input::Push(InputEvent::Finger(T::FingerUp, 7, {1, 1}));  // never went down
    poll();
    EXPECT_EQ(Input::touchCount(), 0);
    // A move of an unknown finger starts a touch, whereas the unknown up above was dropped.
    Input::Push(InputEvent::Finger(T::FingerMove, 2, {3, 3}));  // already down when we started
    poll();
    EXPECT_EQ(phaseOf(2), TouchPhase::Began);
}

TEST_F(InputTest, MouseButtonsAndKeysHaveEdges) {
    Input::Push(InputEvent::Mouse(T::MouseDown, 0, {4, 5}));
    Input::Push(InputEvent::Mouse(T::MouseUp, 0, {4, 5}));
    Input::Push(InputEvent::KeyEvent(T::KeyDown, Key::Escape));
    poll();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), Vec2(4, 5));
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    // The mouse up was held back as a finger's is, so it shows in this frame. No key up was
    // pushed, so Escape stays held and loses only its down edge.
    poll();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKey(Key::Escape));
    // A button number that was never pressed reads as not held.
    EXPECT_FALSE(Input::GetMouseButton(7));
}

TEST_F(InputTest, CancelAllEndsEveryFingerAndReleasesButtons) {
    Input::Push(InputEvent::Finger(T::FingerDown, 0, {1, 1}));
    Input::Push(InputEvent::Finger(T::FingerDown, 1, {2, 2}));
    Input::Push(InputEvent::Mouse(T::MouseDown, 0, {1, 1}));
    poll();
    Input::Push(InputEvent::Finger(T::FingerMove, 0, {9, 9}));  // lost with the focus
    // The cancel takes effect at the next poll, where both fingers are still listed, as Canceled,
    // for one frame. The move waiting in the queue must not turn finger 0 into Moved.
    Input::CancelAll();
    poll();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(phaseOf(0), TouchPhase::Canceled);
    EXPECT_EQ(phaseOf(1), TouchPhase::Canceled);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    poll();
    EXPECT_EQ(Input::touchCount(), 0);
}

}  // namespace
}  // namespace pf
