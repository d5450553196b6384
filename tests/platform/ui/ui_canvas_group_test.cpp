// Canvas groups: alpha multiplies down into the drawn colours, the touch flag blocks raycasts in
// its subtree only, and changes are reported depth first to the objects at and below the group.
#include "platform/ui/canvas_group.h"
#include "platform/ui/raycast.h"
#include "support/ui_scene_fixture.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

class ChangeProbe : public pf::Component, public pf::ICanvasGroupChangedHandler {
public:
    std::function<void()> inside;
    void OnCanvasGroupChanged() override {
        Log().push_back(gameObject()->name());
        if (inside) {
            auto f = std::move(inside);
            inside = nullptr;
            f();
        }
    }
};

class CanvasGroupTest : public uitest::UISceneTest {
protected:
    void SetUp() override {
        UISceneTest::SetUp();
        Log().clear();
    }
    // Alpha of the first vertex drawn for `g`'s colour (the graphics here are opaque white).
    float DrawnAlpha(pf::GameObject* target) {
        pf::UIDrawList dl;
        canvas->BuildDrawList(dl);
        // Each image is one quad (4 vertices) in draw order; find target's index in draw order.
        int index = 0, found = -1;
        canvasGo->VisitDepthFirst(false, [&](pf::GameObject* g) {
            if (!g->GetComponent<pf::Graphic>()) return false;
            if (g == target) found = index;
            ++index;
            return false;
        });
        if (found < 0 || dl.vertices.size() < size_t(found + 1) * 4) return -1.f;
        return dl.vertices[size_t(found) * 4].color.a;
    }
};

TEST_F(CanvasGroupTest, AlphaMultipliesDownAndZeroSkipsTheSubtree) {
    pf::GameObject* panel = MakeImage("panel", {0, 0, 400, 400});
    pf::GameObject* inner = MakeImage("inner", {50, 50, 100, 100}, panel);
    pf::GameObject* leaf = MakeImage("leaf", {60, 60, 10, 10}, inner);
    auto* g1 = panel->AddComponent<pf::CanvasGroup>();
    auto* g2 = inner->AddComponent<pf::CanvasGroup>();
    g1->SetAlpha(0.5f);
    g2->SetAlpha(0.5f);
    EXPECT_FLOAT_EQ(DrawnAlpha(panel), 0.5f);
    EXPECT_FLOAT_EQ(DrawnAlpha(leaf), 0.25f);
    EXPECT_FLOAT_EQ(pf::GroupAlphaOf(leaf->transform()), 0.25f);

    // A disabled group stops counting.
    g2->SetEnabled(false);
    EXPECT_FLOAT_EQ(DrawnAlpha(leaf), 0.5f);

    g1->SetAlpha(0.f);
    pf::UIDrawList dl;
    canvas->BuildDrawList(dl);
    EXPECT_TRUE(dl.empty());
}

TEST_F(CanvasGroupTest, TouchFlagBlocksRaycastsBelowItOnly) {
    pf::GameObject* back = MakeImage("back", {0, 0, 400, 800});
    pf::GameObject* menu = MakeImage("menu", {0, 0, 200, 200});
    pf::GameObject* button = MakeImage("button", {50, 50, 50, 50}, menu);
    auto* cg = menu->AddComponent<pf::CanvasGroup>();
    pf::RaycastResult hit;

    ASSERT_TRUE(pf::RaycastFirst({60, 60}, hit));
    EXPECT_EQ(hit.go(), button);

    cg->SetBlocksRaycasts(false);
    ASSERT_TRUE(pf::RaycastFirst({60, 60}, hit));
    EXPECT_EQ(hit.go(), back) << "a blocked subtree lets the touch fall through to what is behind";

    // Alpha alone never blocks.
    cg->SetBlocksRaycasts(true);
    cg->SetAlpha(0.f);
    ASSERT_TRUE(pf::RaycastFirst({60, 60}, hit));
    EXPECT_EQ(hit.go(), button);
}

TEST_F(CanvasGroupTest, ChangesAreReportedDepthFirstParentsFirstAndOnlyOnChange) {
    pf::GameObject* a = MakeRect("A", {0, 0, 10, 10});
    pf::GameObject* b = MakeRect("B", {0, 0, 10, 10}, a);
    pf::GameObject* c = MakeRect("C", {0, 0, 10, 10}, b);
    pf::GameObject* d = MakeRect("D", {0, 0, 10, 10}, a);
    pf::GameObject* outside = MakeRect("X", {0, 0, 10, 10});
    for (pf::GameObject* g : {a, b, c, d, outside}) g->AddComponent<ChangeProbe>();
    auto* cg = a->AddComponent<pf::CanvasGroup>();
    Log().clear();

    cg->SetAlpha(0.5f);
    EXPECT_EQ(Log(), (std::vector<std::string>{"A", "B", "C", "D"}));
    Log().clear();
    cg->SetAlpha(0.5f);
    EXPECT_TRUE(Log().empty());

    // A handler changing another group: the nested report completes before the outer goes on.
    auto* cgB = b->AddComponent<pf::CanvasGroup>();
    Log().clear();
    b->GetComponent<ChangeProbe>()->inside = [cgB] { cgB->SetAlpha(0.3f); };
    cg->SetAlpha(0.25f);
    EXPECT_EQ(Log(), (std::vector<std::string>{"A", "B", "B", "C", "C", "D"}));

    // Inactive objects are skipped.
    Log().clear();
    d->SetActive(false);
    cg->SetAlpha(1.f);
    EXPECT_EQ(Log(), (std::vector<std::string>{"A", "B", "C"}));
}

}  // namespace
