// The canvas-group visibility tree: inherited alpha, show events and the UIChildH hook sequences.
#include "platform/ui/ui_tweens.h"
#include "ui_test_support.h"

namespace {

using namespace uitest;

// The tree is built below an inactive holder, so nothing is enabled until all nodes and the probe
// are in place. The test then separates two moments: OnEnableUI arrives during activation,
// OnShowed only with the first frame.
TEST_F(MenuTest, RootShowsItsTreeJustBeforeItsFirstFrame) {
    pf::GameObject* holder = Holder();
    pf::GameObject* rootGo = MakeRect("root", {0, 0, kW, kH}, holder);
    pf::GameObject* childGo = MakeRect("child", {0, 0, kW, kH}, rootGo);
    childGo->SetActive(false);  // the root activates every node below it
    rootGo->AddComponent<CanvasGrpHRoot>();
    CanvasGroupH* child = Node(childGo);
    childGo->AddComponent<HookProbe>("c");
    holder->SetActive(true);

    EXPECT_TRUE(childGo->activeSelf());
    EXPECT_EQ(TakeHooks(), (Hooks{"c.OnEnableUI"}));
    // Until the first frame the child inherits 0, which is why OnShowed is missing from the hooks
    // taken above.
    EXPECT_EQ(child->InheritedAlpha(), 0.f);
    Frame();
    EXPECT_EQ(TakeHooks(), (Hooks{"c.OnShowed"}));
    EXPECT_EQ(child->InheritedAlpha(), 1.f);
    // Further frames without a change of alpha must not repeat the hook.
    Frame(3);
    EXPECT_TRUE(TakeHooks().empty());
}

TEST_F(MenuTest, FadingRaisesAlphaEveryFrameAndShowOnceAtExactlyZero) {
    pf::GameObject* aGo = MakeRect("a", {0, 0, 10, 10});
    pf::GameObject* bGo = MakeRect("b", {0, 0, 10, 10}, aGo);
    CanvasGroupH* a = Node(aGo);
    CanvasGroupH* b = Node(bGo);
    a->SetAlpha(1.f);
    b->SetAlpha(0.5f);
    ASSERT_EQ(b->InheritedAlpha(), 0.5f);

    std::vector<float> alphas;
    std::vector<bool> shows;
    // Both callbacks are kept in variables because the double subscription below needs the very
    // same callback twice.
    HCallback<float> onAlpha([&](float v) { alphas.push_back(v); });
    HCallback<bool> onShow([&](bool s) { shows.push_back(s); });
    b->AddEvtAlpha(onAlpha);
    b->AddEvt(onShow);
    b->AddEvt(onShow);  // subscribing twice keeps one subscription

    // The linear fade moves a by 0.25 per step, so b gets 0.75 * 0.5 = 0.375 first. Five frames
    // yield only four events, since a frame that changes nothing raises none.
    a->DOFade(0.f, 0.2f).SetEase(pf::tw::Ease::Linear).SetUpdate(true);
    Frame(5);
    ASSERT_EQ(alphas.size(), 4u);  // 0.75, 0.5, 0.25 and 0 of a, times 0.5
    EXPECT_NEAR(alphas[0], 0.375f, 1e-5f);
    EXPECT_NEAR(alphas[2], 0.125f, 1e-5f);
    // This comparison is exact on purpose: the hide event depends on the product reaching 0
    // itself, not a value close to it.
    EXPECT_EQ(alphas[3], 0.f);
    EXPECT_EQ(shows, (std::vector<bool>{false}));

    a->DOFade(1.f, 0.2f).SetEase(pf::tw::Ease::Linear).SetUpdate(true);
    Frame();
    EXPECT_EQ(shows, (std::vector<bool>{false, true})) << "the first non-zero value shows";
    // Any tiny value counts as shown.
    Frame(5);
    // No frame runs between these two calls, so both events must come from SetAlpha directly. The
    // second one gives b 1e-6 * 0.5, still above zero.
    a->SetAlpha(0.f);
    a->SetAlpha(1e-6f);
    EXPECT_EQ(shows, (std::vector<bool>{false, true, false, true}));
}

// The product is 1 * 0 before the parent changes and 0.5 * 0 after it. As the inherited value
// stays 0, neither event may fire, and one counter covers both.
TEST_F(MenuTest, HiddenChildStaysHiddenWhateverItsParentDoes) {
    CanvasGroupH* a = Node(MakeRect("a", {0, 0, 10, 10}));
    pf::GameObject* bGo = MakeRect("b", {0, 0, 10, 10}, a->gameObject());
    CanvasGroupH* b = Node(bGo);
    a->SetAlpha(1.f);
    b->SetAlpha(0.f);
    int events = 0;
    b->AddEvtAlpha(HCallback<float>([&](float) { ++events; }));
    b->AddEvt(HCallback<bool>([&](bool) { ++events; }));
    a->SetAlpha(0.5f);
    EXPECT_EQ(b->InheritedAlpha(), 0.f);
    EXPECT_EQ(events, 0);
}

// The steps share one node and one probe, and each starts from the state the previous one left.
// Moving or inserting a step therefore changes what the later ones must expect.
TEST_F(MenuTest, ChildHookSequencesOverEnableAndVisibility) {
    CanvasGroupH* node = Node(MakeRect("node", {0, 0, 10, 10}));
    node->SetAlpha(1.f);
    // Adding the probe already logs hooks, which stay in the log until the first step, whose
    // action is empty, collects them.
    auto* probe = node->gameObject()->AddComponent<HookProbe>("p");
    struct Step {
        const char* name;
        std::function<void()> act;
        Hooks want;
    };
    // Enable comes before show, and hide before disable. A disabled probe hears nothing of
    // visibility changes and catches up when it is enabled again.
    const Step steps[] = {
        {"added while visible", [] {}, {"p.OnEnableUI", "p.OnShowed"}},
        {"node hidden", [&] { node->SetAlpha(0.f); }, {"p.OnHided"}},
        {"node hidden again", [&] { node->SetAlpha(0.f); }, {}},
        {"disabled while invisible", [&] { probe->SetEnabled(false); }, {"p.OnDisableUI"}},
        {"shown while disabled", [&] { node->SetAlpha(1.f); }, {}},
        {"enabled while visible", [&] { probe->SetEnabled(true); }, {"p.OnEnableUI", "p.OnShowed"}},
        {"disabled while visible", [&] { probe->SetEnabled(false); }, {"p.OnHided", "p.OnDisableUI"}},
        {"hidden and enabled", [&] {
             // Hiding the node logs nothing here because the probe is still disabled. Enabling it
             // on a hidden node then gives OnEnableUI without OnShowed.
             node->SetAlpha(0.f);
             probe->SetEnabled(true);
         }, {"p.OnEnableUI"}},
        {"object deactivated", [&] { node->gameObject()->SetActive(false); }, {"p.OnDisableUI"}},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(TakeHooks(), s.want) << s.name;
    }
}

TEST_F(MenuTest, NodeSearchAndBrokenTrees) {
    CanvasGroupH* top = Node(MakeRect("top", {0, 0, 10, 10}));
    pf::GameObject* midGo = MakeRect("mid", {0, 0, 10, 10}, top->gameObject());
    CanvasGroupH* mid = Node(midGo);
    top->SetAlpha(0.5f);
    mid->SetAlpha(1.f);
    EXPECT_EQ(mid->parentNode(), top);
    EXPECT_EQ(mid->InheritedAlpha(), 0.5f);

    // A node whose parent node was destroyed uses 1 as the parent factor.
    pf::Object::DestroyImmediate(top);
    // The result is 1 * 0.8; a leftover factor from the destroyed parent would give 0.5 * 0.8 =
    // 0.4.
    mid->SetAlpha(0.8f);
    EXPECT_FLOAT_EQ(mid->InheritedAlpha(), 0.8f);

    // A child without any node above it is counted as a configuration error and gets no hooks.
    const int before = UIChildH::s_configErrors;
    MakeRect("orphan", {0, 0, 10, 10})->AddComponent<HookProbe>("o");
    // The counter is static and may already be above zero, so only its increase is checked.
    // OnEnableUI still runs for the orphan; it is OnShowed that stays away.
    EXPECT_EQ(UIChildH::s_configErrors, before + 1);
    EXPECT_EQ(TakeHooks(), (Hooks{"o.OnEnableUI"}));
}

}  // namespace
