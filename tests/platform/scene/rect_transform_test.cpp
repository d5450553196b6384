// Rectangle layout: anchors, pivot, anchored position and size delta against a parent rect.
#include "scene_fixture.h"

using namespace scenetest;
using pf::GameObject;
using pf::Rect;
using pf::RectTransform;
using pf::Vec2;
using pf::Vec3;

namespace {

struct RectCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect rect;        // expected, local to the pivot
    Vec2 bottomLeft;  // expected world corners (the canvas sits at the origin)
    Vec2 topRight;
};

// Parent: a 400 x 300 canvas centred on the origin.
// clang-format off
//  name                            anchorMin    anchorMax    pivot        anchoredPos  sizeDelta
//                                  rect                     world bottom-left / top-right
const RectCase kRectCases[] = {
    {"CentredFixedSize",             {.5f, .5f},  {.5f, .5f},  {.5f, .5f},  {0, 0},      {100, 50},
                                     {-50, -25, 100, 50},      {-50, -25},  {50, 25}},
    {"StretchWithInset",             {0, 0},      {1, 1},      {.5f, .5f},  {0, 0},      {-20, -10},
                                     {-190, -145, 380, 290},   {-190, -145}, {190, 145}},
    {"BottomLeftCorner",             {0, 0},      {0, 0},      {0, 0},      {10, 20},    {30, 40},
                                     {0, 0, 30, 40},           {-190, -130}, {-160, -90}},
    {"TopRightCorner",               {1, 1},      {1, 1},      {1, 1},      {-5, -5},    {50, 50},
                                     {-50, -50, 50, 50},       {145, 95},   {195, 145}},
    {"HorizontalStripPivotAtBottom", {0, .5f},    {1, .5f},    {.5f, 0},    {0, 10},     {0, 20},
                                     {-200, 0, 400, 20},       {-200, 10},  {200, 30}},
    {"OffCentrePivotInStretch",      {.25f, 0},   {.75f, 1},   {0, 1},      {5, -5},     {0, 0},
                                     {0, -300, 200, 300},      {-95, -155}, {105, 145}},
};
// clang-format on

std::ostream& operator<<(std::ostream& os, const RectCase& c) {
    return os << c.name;
}

class RectLayout : public SceneTest, public ::testing::WithParamInterface<RectCase> {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        RectTransform::SetRootRectSize({400, 300});
        canvas = GameObject::CreateUI("canvas")->rectTransform();
        // Anchors at opposite corners with a zero size delta make the canvas fill the root size,
        // which gives the cases their 400 x 300 parent.
        canvas->SetAnchorMin({0, 0});
        canvas->SetAnchorMax({1, 1});
        canvas->SetSizeDelta({0, 0});
    }
    RectTransform* canvas = nullptr;
};

// Compares field by field with a tolerance, as the sizes and offsets are computed in floating
// point.
void ExpectRect(const Rect& a, const Rect& e) {
    EXPECT_NEAR(a.x, e.x, 1e-3f);
    EXPECT_NEAR(a.y, e.y, 1e-3f);
    EXPECT_NEAR(a.width, e.width, 1e-3f);
    EXPECT_NEAR(a.height, e.height, 1e-3f);
}

void ExpectCorners(const RectTransform* rt, Vec2 bl, Vec2 tr) {
    Vec3 c[4];
    rt->GetWorldCorners(c);
    // The corners run clockwise from the bottom left: bottom left, top left, top right, bottom
    // right. z isn't compared.
    const Vec2 expect[4] = {bl, {bl.x, tr.y}, tr, {tr.x, bl.y}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(c[i].x, expect[i].x, 1e-3f) << "corner " << i;
        EXPECT_NEAR(c[i].y, expect[i].y, 1e-3f) << "corner " << i;
    }
}

RectTransform* MakeChild(RectTransform* parent, const RectCase& tc) {
    auto* rt = GameObject::CreateUI(tc.name, parent->gameObject())->rectTransform();
    // The size is the anchor span times the parent size plus sizeDelta. For
    // OffCentrePivotInStretch that is .5 * 400 = 200 by 300. The anchored position runs from the
    // pivot's place in the anchor box, here its top left (-100, 150), so the pivot lands on (-95,
    // 145) and the bottom left corner on (-95, -155).
    rt->SetAnchorMin(tc.anchorMin);
    rt->SetAnchorMax(tc.anchorMax);
    rt->SetPivot(tc.pivot);
    rt->SetAnchoredPosition(tc.anchoredPosition);
    rt->SetSizeDelta(tc.sizeDelta);
    return rt;
}

TEST_P(RectLayout, RectAndWorldCorners) {
    const RectCase& tc = GetParam();
    // Checks the parent first, since the expected values in the table hold only for this canvas.
    ExpectRect(canvas->rect(), {-200, -150, 400, 300});
    RectTransform* rt = MakeChild(canvas, tc);
    ExpectRect(rt->rect(), tc.rect);
    ExpectCorners(rt, tc.bottomLeft, tc.topRight);

    // offsetMin/offsetMax are the edges relative to the anchor box; writing them back is a no-op.
    const Vec2 omin = rt->offsetMin(), omax = rt->offsetMax();
    rt->SetOffsetMin(omin);
    rt->SetOffsetMax(omax);
    ExpectCorners(rt, tc.bottomLeft, tc.topRight);

    // Placing the canvas elsewhere and scaling it moves the corners with it.
    canvas->transform()->SetLocalPosition({1000, 500, 0});
    canvas->transform()->SetLocalScale({2, 2, 1});
    // Corners are scaled about the canvas pivot and then moved: (-50, -25) becomes (-100, -50) and
    // then (900, 450).
    ExpectCorners(rt, tc.bottomLeft * 2.f + Vec2(1000, 500), tc.topRight * 2.f + Vec2(1000, 500));
}

INSTANTIATE_TEST_SUITE_P(Scene, RectLayout, ::testing::ValuesIn(kRectCases),
                         [](const auto& p) { return std::string(p.param.name); });

using RectEdit = RectLayout;

TEST_F(RectEdit, OffsetsMoveOneEdgeOnly) {
    // These tests pick table rows by index, so a row inserted before them would change what they
    // test.
    RectTransform* rt = MakeChild(canvas, kRectCases[1]);  // stretch, inset 10 x 5
    // The centred pivot splits the size delta of (-20, -10) evenly over opposite edges: 10 and 5
    // inwards from the bottom left, and the same from the top right.
    EXPECT_EQ(rt->offsetMin(), Vec2(10, 5));
    EXPECT_EQ(rt->offsetMax(), Vec2(-10, -5));
    // Moving one edge changes both the size and the anchored position, yet the top right corner
    // must stay at (190, 145).
    rt->SetOffsetMin({0, 0});
    ExpectCorners(rt, {-200, -150}, {190, 145});
    // The right edge ends at 200 - 50 = 150 and the top edge on the parent's 150, with the bottom
    // left corner unmoved.
    rt->SetOffsetMax({-50, 0});
    ExpectCorners(rt, {-200, -150}, {150, 150});
    EXPECT_EQ(rt->offsetMin(), Vec2(0, 0));
}

TEST_F(RectEdit, SizeWithCurrentAnchorsAndParentResize) {
    RectTransform* rt = MakeChild(canvas, kRectCases[1]);
    rt->SetSizeWithCurrentAnchors(pf::Axis::Horizontal, 100);
    EXPECT_NEAR(rt->rect().width, 100, 1e-4f);
    // The anchors still span the full 400, so a width of 100 needs a delta of 100 - 400 = -300.
    EXPECT_NEAR(rt->sizeDelta().x, -300, 1e-4f);
    // A stretched child follows its parent's size; nothing to refresh.
    RectTransform::SetRootRectSize({800, 300});
    // The stored delta is kept and the new parent width comes in: 800 - 300 = 500. The height
    // still has its inset: 300 - 10 = 290.
    EXPECT_NEAR(rt->rect().width, 500, 1e-4f);
    EXPECT_NEAR(rt->rect().height, 290, 1e-4f);
}

TEST_F(RectEdit, PositionSetsSolveForAnchoredPosition) {
    RectTransform* rt = MakeChild(canvas, kRectCases[2]);  // anchored bottom-left
    // The anchor is the canvas corner at (-200, -150), so reaching the origin takes an anchored
    // position of (200, 150). Depth has no anchor and goes straight to the local z.
    rt->SetPosition({0, 0, 7});
    EXPECT_NEAR(rt->anchoredPosition().x, 200, 1e-4f);
    EXPECT_NEAR(rt->anchoredPosition().y, 150, 1e-4f);
    EXPECT_NEAR(rt->localPosition().z, 7, 1e-4f);
    // Reparenting with world position kept works through the same solve.
    auto* other = MakeChild(canvas, kRectCases[3]);
    // The anchor is now the bottom left corner of the new parent, at (145, 95). The anchored
    // position has to become (-145, -95) for the child to stay at the origin.
    ASSERT_TRUE(rt->SetParent(other, true));
    EXPECT_NEAR(rt->position().x, 0, 1e-3f);
    EXPECT_NEAR(rt->position().y, 0, 1e-3f);
}

TEST_F(RectEdit, ParentThatIsNotARectUsesTheRootSizeOrAnOverride) {
    auto* plain = GameObject::Create("plain");
    auto* rt = GameObject::CreateUI("ui", plain)->rectTransform();
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetSizeDelta({0, 0});
    // The parent has no rect to measure, so the root size of 400 x 300 is used in its place.
    ExpectRect(rt->rect(), {-200, -150, 400, 300});
    rt->SetParentRectSizeOverride(Vec2(10, 20));
    // The override replaces that size, and the stretched child fills it around its centred pivot:
    // -10 / 2 = -5 and -20 / 2 = -10.
    ExpectRect(rt->rect(), {-5, -10, 10, 20});
    EXPECT_EQ(plain->rectTransform(), nullptr);
    EXPECT_EQ(rt->gameObject()->rectTransform(), rt);
}

}  // namespace
