/*
 * Checks the text forms of dates and booleans, moving list entries, and the helpers that carry
 * rectangles between local, world and screen space or copy a layout. The text and list tests need
 * no engine. The rectangle tests run on SceneTest because they create UI objects, and they compare
 * with a small tolerance since the values pass through matrices.
 */
#include "core/quib_extensions.h"

#include "platform/scene/game_object.h"
#include "platform/scene/rect_transform.h"
#include "scene_fixture.h"

#include <glm/gtc/matrix_transform.hpp>

#include <chrono>

using namespace std::chrono;

TEST(QuibExtensions, DateText) {
    const QuibExtensions::DateTime d = sys_days{2024y / March / 5} + 7h + 8min + 9s;
    EXPECT_EQ(QuibExtensions::ToStrH(d), "2024-03-05T07:08:09");
    EXPECT_EQ(QuibExtensions::ToDateH("2024-03-05T07:08:09"), d);
    // The minimum date is also what parsing returns on failure, so a caller cannot tell bad text
    // from this date.
    EXPECT_EQ(QuibExtensions::ToStrH(QuibExtensions::MinDate()), "0001-01-01T00:00:00");

    // Parsing is strict about width and range. The rows fail for missing zero padding, empty text,
    // a space instead of the T, 30 February, hour 24, a trailing Z and a letter in the year.
    const char* bad[] = {"2024-3-5T7:08:09",    "",
                         "2024-03-05 07:08:09", "2024-02-30T00:00:00",
                         "2024-03-05T24:00:00", "2024-03-05T07:08:09Z",
                         "20x4-03-05T07:08:09"};
    for (const char* s : bad) EXPECT_EQ(QuibExtensions::ToDateH(s), QuibExtensions::MinDate()) << s;
}

TEST(QuibExtensions, BooleanTextAndLists) {
    EXPECT_STREQ(QuibExtensions::BoolToStr01(false), "0");
    EXPECT_STREQ(QuibExtensions::BoolToStr01(true), "1");
    EXPECT_TRUE(QuibExtensions::Str01ToBool("1"));
    // Only the exact text "1" is true: no trimming, no leading zero and no words.
    for (const char* s : {"true", "0", "", "01", " 1"}) EXPECT_FALSE(QuibExtensions::Str01ToBool(s)) << s;
    EXPECT_TRUE(QuibExtensions::Str01ObjToBool(std::string("1")));
    // The number 1 is not text, so it counts as false.
    EXPECT_FALSE(QuibExtensions::Str01ObjToBool(1));

    EXPECT_EQ(QuibExtensions::ToStringAll(std::vector<int>{1, 2, 3}), "1, 2, 3");
    EXPECT_EQ(QuibExtensions::ToStringAll(std::vector<int>{}), "");

    // The entry is found by its value, not its index, and swapped with a neighbour; up means
    // towards the front. Moving 2 up in {1, 2, 3} therefore gives {2, 1, 3}.
    struct Case {
        int p;
        bool up;
        std::vector<int> want;
    } cases[] = {
        {2, true, {2, 1, 3}},  {1, true, {1, 2, 3}},   // first entry: no wrap-around
        {2, false, {1, 3, 2}}, {3, false, {1, 2, 3}},  // last entry: unchanged
        {9, true, {1, 2, 3}},                          // absent
    };
    for (const Case& c : cases) {
        // A new list for each case, because the helper changes it in place.
        std::vector<int> l{1, 2, 3};
        QuibExtensions::IdxUpDn(l, c.p, c.up);
        EXPECT_EQ(l, c.want) << c.p << (c.up ? " up" : " down");
    }
}

class QuibRectTest : public SceneTest {};

TEST_F(QuibRectTest, RectanglesInOtherSpaces) {
    pf::GameObject* go = pf::GameObject::CreateUI("R");
    pf::RectTransform* rt = go->rectTransform();
    rt->SetSizeDelta({100, 50});
    rt->SetPivot({0.5f, 0.5f});
    rt->transform()->SetLocalScale({2, 2, 1});
    rt->SetAnchoredPosition({10, 20});

    // The scale doubles 100 x 50 to 200 x 100. With the pivot in the centre, the left and bottom
    // edges lie half of that, 100 and 50, away from the position.
    const pf::Rect w = QuibExtensions::GetRectOnWorld(rt);
    const pf::Vec3 p = rt->position();
    EXPECT_NEAR(w.x, p.x - 100, 1e-3f);
    EXPECT_NEAR(w.y, p.y - 50, 1e-3f);
    EXPECT_NEAR(w.width, 200, 1e-3f);
    EXPECT_NEAR(w.height, 100, 1e-3f);
    // The vector runs up the rectangle's side, so its length is the world height.
    const pf::Vec2 hv = QuibExtensions::GetHeightVecOnWorld(rt);
    EXPECT_NEAR(hv.x, 0, 1e-3f);
    EXPECT_NEAR(hv.y, 100, 1e-3f);

    // Back into its own local space gives the local rect.
    const pf::Rect back = QuibExtensions::WorldToLocal(w, rt);
    // The local origin is the pivot, so the left edge is at -0.5 * 100 = -50.
    EXPECT_NEAR(back.x, -50, 1e-3f);
    EXPECT_NEAR(back.width, 100, 1e-3f);

    // Turned by 180 degrees the mapped size is negative: nothing is normalised.
    rt->SetLocalRotation(glm::angleAxis(glm::radians(180.f), pf::Vec3(0, 0, 1)));
    // The size is the difference of two mapped corners. The half turn swaps them, so 200 becomes
    // -200, and callers must be ready for negative sizes.
    const pf::Rect turned = QuibExtensions::GetRectOnWorld(rt);
    EXPECT_NEAR(turned.width, -200, 1e-3f);
    EXPECT_NEAR(turned.height, -100, 1e-3f);
}

TEST_F(QuibRectTest, RectOnScreenHasItsOriginTopLeft) {
    pf::GameObject* go = pf::GameObject::CreateUI("R");
    pf::RectTransform* rt = go->rectTransform();
    rt->SetSizeDelta({2, 1});
    // An orthographic camera showing x in [-2, 2], y in [-1, 1] on 400 x 200 pixels.
    QuibExtensions::ScreenCam cam;
    // This gives 100 pixels per unit on both axes. The 2 x 1 rectangle starts at x = -1, which is
    // (-1 + 2) * 100 = 100, and its top at y = 0.5 is (1 - 0.5) * 100 = 50 pixels from the upper
    // edge.
    cam.projection = glm::ortho(-2.f, 2.f, -1.f, 1.f, -10.f, 10.f);
    cam.pixelWidth = 400;
    cam.pixelHeight = 200;
    const pf::Rect s = QuibExtensions::GetRectOnScreen(rt, cam);
    EXPECT_NEAR(s.x, 100, 1e-3f);
    EXPECT_NEAR(s.y, 50, 1e-3f);
    EXPECT_NEAR(s.width, 200, 1e-3f);
    EXPECT_NEAR(s.height, 100, 1e-3f);
}

TEST_F(QuibRectTest, CopyFromTakesParentPlaceAndLayout) {
    pf::GameObject* parent = pf::GameObject::CreateUI("P");
    pf::GameObject* a = pf::GameObject::CreateUI("A", parent);
    // A later sibling, so that index 1 differs from simply being appended at the end.
    pf::GameObject::CreateUI("B", parent);
    // Starts outside the parent, so the copy has to move it there.
    pf::GameObject* dest = pf::GameObject::CreateUI("D");
    pf::RectTransform* src = a->rectTransform();
    // Different minimum and maximum anchors stretch the element with its parent, and the size
    // delta of -10 is then relative to the anchored span.
    src->SetAnchorMin({0, 0});
    src->SetAnchorMax({1, 0.5f});
    src->SetSizeDelta({-10, 4});
    src->SetAnchoredPosition({3, 4});
    src->SetLocalScale({2, 3, 1});

    QuibExtensions::CopyFrom(dest->rectTransform(), src);
    pf::RectTransform* d = dest->rectTransform();
    EXPECT_EQ(d->parent(), parent->transform());
    EXPECT_EQ(d->GetSiblingIndex(), 1);  // right after A, before B
    EXPECT_EQ(d->anchorMax(), pf::Vec2(1, 0.5f));
    EXPECT_EQ(d->sizeDelta(), pf::Vec2(-10, 4));
    EXPECT_EQ(d->anchoredPosition(), pf::Vec2(3, 4));
    EXPECT_EQ(d->localScale(), pf::Vec3(2, 3, 1));

    // Only the last flag is set, so the scale is reset and the anchored position must survive.
    QuibExtensions::ResetTra(d, false, false, true);
    EXPECT_EQ(d->localScale(), pf::Vec3(1));
    EXPECT_EQ(d->anchoredPosition(), pf::Vec2(3, 4));
}
