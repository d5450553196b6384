// Raycast order, dispatch to an object's own enabled components, module selection, draw batching
// and label layout caching.
#include "platform/ui/base_input_module.h"
#include "platform/ui/event_handlers.h"
#include "platform/ui/execute_events.h"
#include "platform/ui/raycast.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_image_circle.h"
#include "support/ui_scene_fixture.h"

#include <string>
#include <vector>

namespace {

using pf::GameObject;

// Builds small scenes of rects and checks what raycasts, the event system and the canvas draw list
// make of them. Draw order decides both picking and batching: what is drawn last is hit first, and
// images share a draw only while nothing with another texture comes between them. Handlers write
// to one Log() that lives as long as the process, so a test has to clear it before it dispatches.
// The module tests read the counters of CountingModule after running whole frames.
class RaycastTest : public uitest::UISceneTest {
protected:
    GameObject* Hit(pf::Vec2 p) {
        pf::RaycastResult r;
        return pf::RaycastFirst(p, r) ? r.go() : nullptr;
    }
};

TEST_F(RaycastTest, TopmostInDrawOrderWins) {
    GameObject* back = MakeImage("back", {0, 0, 400, 800});
    GameObject* a = MakeImage("a", {0, 0, 200, 200});
    GameObject* b = MakeImage("b", {100, 100, 200, 200});  // later sibling, overlaps a
    GameObject* child = MakeImage("child", {0, 0, 50, 50}, a);
    // The point lies in back, a and b, but b is the last of them to be drawn. (75, 75) misses both
    // b, which starts at 100, and child, which ends at 50.
    EXPECT_EQ(Hit({150, 150}), b);
    EXPECT_EQ(Hit({75, 75}), a);
    EXPECT_EQ(Hit({10, 10}), child) << "children draw after their parent";
    EXPECT_EQ(Hit({390, 790}), back);
    EXPECT_EQ(Hit({500, 500}), nullptr);

    a->transform()->SetAsLastSibling();
    EXPECT_EQ(Hit({150, 150}), a);

    // Every hit, topmost first.
    std::vector<pf::RaycastResult> all;
    pf::RaycastAll({150, 150}, all);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].go(), a);
    EXPECT_EQ(all[1].go(), b);
    EXPECT_EQ(all[2].go(), back);
}

TEST_F(RaycastTest, InactiveDisabledAndNonTargetsAreSkipped) {
    GameObject* back = MakeImage("back", {0, 0, 400, 800});
    GameObject* front = MakeImage("front", {0, 0, 100, 100});
    auto* img = front->GetComponent<pf::UIImage>();
    struct Step {
        const char* name;
        std::function<void()> act;
        GameObject* want;
    };
    // The steps share one scene and build on each other: each switch is put back before the next
    // is tried, so every miss has a single cause. The hit then falls through to back rather than
    // being lost.
    const Step steps[] = {
        {"raycast flag off", [&] { img->SetRaycastTarget(false); }, back},
        {"flag back on", [&] { img->SetRaycastTarget(true); }, front},
        {"component disabled", [&] { img->SetEnabled(false); }, back},
        {"enabled again", [&] { img->SetEnabled(true); }, front},
        {"object inactive", [&] { front->SetActive(false); }, back},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(Hit({50, 50}), s.want) << s.name;
    }
}

TEST_F(RaycastTest, HigherSortingOrderCanvasIsOnTop) {
    GameObject* low = MakeImage("low", {0, 0, 100, 100});
    GameObject* overlayGo = GameObject::CreateUI("Overlay");
    auto* overlay = overlayGo->AddComponent<pf::Canvas>();
    GameObject* high = MakeImage("high", {0, 0, 100, 100}, overlayGo);
    EXPECT_EQ(Hit({50, 50}), high) << "equal orders: the later canvas draws last, on top";
    // -1 puts the overlay under the main canvas although it was created later; -2 on the main
    // canvas then brings the overlay back on top without touching it.
    overlay->SetSortingOrder(-1);
    EXPECT_EQ(Hit({50, 50}), low);
    canvas->SetSortingOrder(-2);
    EXPECT_EQ(Hit({50, 50}), high);
}

TEST_F(RaycastTest, RingHitsOnItsBandOnly) {
    GameObject* ring = MakeRect("ring", {100, 100, 200, 200});  // centre (200, 200), outer r 100
    auto* circle = ring->AddComponent<pf::UIImageCircle>();
    // The band runs from 100 * (1 - 0.25) = 75 to 100. (290, 200) is 90 from the centre and hits;
    // (110, 110) is about 127 away and misses, though it is inside the rect.
    circle->m_thickness = 0.25f;  // inner r 75
    EXPECT_EQ(Hit({200, 200}), nullptr) << "the hole";
    EXPECT_EQ(Hit({290, 200}), ring);
    EXPECT_EQ(Hit({110, 110}), nullptr) << "a corner of the rect, outside the ring";
}

// --- dispatch ----------------------------------------------------------------------------------

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

class Downs : public pf::Component, public pf::IPointerDownHandler {
public:
    explicit Downs(std::string n) : label(std::move(n)) {}
    std::string label;
    void OnPointerDown(pf::PointerEventData&) override { Log().push_back(label); }
};
class Drags : public pf::Component, public pf::IDragHandler {
public:
    void OnDrag(pf::PointerEventData&) override { Log().push_back("drag"); }
};

TEST_F(RaycastTest, ExecuteReachesOnlyTheObjectsOwnEnabledHandlers) {
    GameObject* parent = MakeRect("parent", {0, 0, 10, 10});
    GameObject* obj = MakeRect("obj", {0, 0, 10, 10}, parent);
    GameObject* kid = MakeRect("kid", {0, 0, 10, 10}, obj);
    parent->AddComponent<Downs>("parent");
    obj->AddComponent<Downs>("first");
    auto* off = obj->AddComponent<Downs>("disabled");
    obj->AddComponent<Downs>("second");
    obj->AddComponent<Drags>();
    kid->AddComponent<Downs>("kid");
    off->SetEnabled(false);
    Log().clear();

    pf::PointerEventData p;
    // Returns the number of handlers called: first and second, in the order they were added.
    const int n = pf::ExecuteEvents::Execute<pf::IPointerDownHandler>(
        obj, [&](pf::IPointerDownHandler& h) { h.OnPointerDown(p); });
    EXPECT_EQ(n, 2);
    EXPECT_EQ(Log(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(pf::ExecuteEvents::Execute<pf::IPointerDownHandler>(nullptr, [](auto&) {}), 0);

    // The handler search walks up from the hit, skipping objects without a handler.
    GameObject* plain = MakeRect("plain", {0, 0, 10, 10}, kid);
    // The search starts at plain itself and stops at the first object with that handler: kid for
    // pointer down, obj for drag. Nothing up the chain handles the end of a drag, so that gives
    // null.
    EXPECT_EQ(pf::ExecuteEvents::GetEventHandler<pf::IPointerDownHandler>(plain), kid);
    EXPECT_EQ(pf::ExecuteEvents::GetEventHandler<pf::IDragHandler>(plain), obj);
    EXPECT_EQ(pf::ExecuteEvents::GetEventHandler<pf::IEndDragHandler>(plain), nullptr);
}

class CountingModule : public pf::BaseInputModule {
public:
    bool wants = true;
    int processed = 0, activated = 0, deactivated = 0;
    void Process() override { ++processed; }
    // Disabling the component also makes it decline, even while wants is true; the last step of
    // the module test relies on this.
    bool ShouldActivateModule() const override { return wants && isActiveAndEnabled(); }
    void ActivateModule() override { ++activated; }
    void DeactivateModule() override { ++deactivated; }
};

TEST_F(RaycastTest, EventSystemKeepsItsModuleWhileItWantsToAndFallsBackOtherwise) {
    MakeEventSystem();
    auto* first = esGo->AddComponent<CountingModule>();
    auto* second = esGo->AddComponent<CountingModule>();
    // Both modules want to run, and the one added first is chosen. It is processed in both frames,
    // including the one in which it is picked.
    Frame(2);
    EXPECT_EQ(es->currentInputModule(), first);
    EXPECT_EQ(first->processed, 2);
    EXPECT_EQ(second->processed, 0);

    first->wants = false;
    Frame();
    EXPECT_EQ(es->currentInputModule(), second);
    EXPECT_EQ(first->deactivated, 1);
    EXPECT_EQ(second->activated, 1);

    first->wants = true;  // the current module stays while it wants to
    Frame();
    EXPECT_EQ(es->currentInputModule(), second);
    // first has been willing again since the frame before, but gets its turn only once second
    // declines.
    second->SetEnabled(false);
    Frame();
    EXPECT_EQ(es->currentInputModule(), first);
}

TEST_F(RaycastTest, PointerTableReusesRecordsInInsertionOrder) {
    MakeEventSystem();
    auto* m = esGo->AddComponent<CountingModule>();
    bool created = false;
    pf::PointerEventData* a = m->GetPointerData(3, true, created);
    EXPECT_TRUE(created);
    // Id 1 is added after id 3 and stays behind it at index 1, so the table is not sorted by id.
    pf::PointerEventData* b = m->GetPointerData(1, true, created);
    EXPECT_EQ(m->GetPointerData(3, true, created), a);
    EXPECT_FALSE(created);
    EXPECT_EQ(m->pointerAt(0), a);
    EXPECT_EQ(m->pointerAt(1), b);
    // Leaves a mark on the record that must be gone when it is handed out again.
    a->dragging = true;
    m->RemovePointerData(a);
    EXPECT_EQ(m->pointerCount(), 1);
    // a and c are now the same address, so a pointer kept past its removal silently stands for id
    // 7. The record goes in behind b and does not return to its old slot.
    pf::PointerEventData* c = m->GetPointerData(7, true, created);
    EXPECT_EQ(c, a) << "the freed record is reused";
    EXPECT_FALSE(c->dragging) << "and starts fresh";
    EXPECT_EQ(c->pointerId, 7);
    EXPECT_EQ(m->pointerAt(1), c);
}

// --- drawing -----------------------------------------------------------------------------------

TEST_F(RaycastTest, DrawListBatchesByTextureAndPlacesVerticesInPixels) {
    MakeImage("a", {0, 0, 100, 100});
    MakeImage("b", {100, 0, 100, 100});
    GameObject* label = MakeRect("label", {0, 200, 400, 100});
    auto* text = label->AddComponent<pf::Text>();
    text->SetText("Slosh");
    text->SetFontSize(40);
    text->SetAlignment(pf::TextAnchor::MiddleCenter);
    MakeImage("c", {0, 400, 100, 100});

    pf::UIDrawList dl;
    canvas->BuildDrawList(dl);
    if (!pf::Font::Default()) GTEST_SKIP() << "system fonts not installed";
    ASSERT_EQ(dl.cmds.size(), 3u) << "two plain images share a draw; text and the last image break it";
    EXPECT_EQ(dl.cmds[0].tex.kind, pf::UITexKind::White);
    // Six indices make a quad: two images give 12, and the five letters of the label give 30.
    EXPECT_EQ(dl.cmds[0].indexCount, 12u);
    EXPECT_EQ(dl.cmds[1].tex.kind, pf::UITexKind::GlyphAtlas);
    EXPECT_EQ(dl.cmds[1].indexCount, 5u * 6u);
    EXPECT_EQ(dl.cmds[2].tex.kind, pf::UITexKind::White);
    // Each quad has four vertices, so index 4 is the first corner of the second image.
    EXPECT_EQ(dl.vertices[4].pos, pf::Vec2(100, 0));  // b's bottom-left corner
    for (uint32_t i = 0; i < dl.cmds[1].indexCount; ++i) {
        const pf::Vec2 p = dl.vertices[dl.indices[dl.cmds[1].firstIndex + i]].pos;
        EXPECT_TRUE(p.x >= 0 && p.x <= 400 && p.y >= 200 && p.y <= 300) << p.x << "," << p.y;
    }
}

TEST_F(RaycastTest, LabelLaysOutAgainOnlyWhenSomethingChanged) {
    if (!pf::Font::Default()) GTEST_SKIP() << "system fonts not installed";
    GameObject* label = MakeRect("label", {0, 0, 300, 100});
    auto* text = label->AddComponent<pf::Text>();
    text->SetText("Reset the fluid");
    pf::UIDrawList dl;
    canvas->BuildDrawList(dl);
    canvas->BuildDrawList(dl);
    EXPECT_EQ(text->layoutCount(), 1);
    text->SetText("Reset the fluid");  // same text
    canvas->BuildDrawList(dl);
    EXPECT_EQ(text->layoutCount(), 1);
    text->SetText("Next look");
    canvas->BuildDrawList(dl);
    EXPECT_EQ(text->layoutCount(), 2);
    label->rectTransform()->SetSizeDelta({110, 100});  // narrower: wraps
    // No draw list is built after the resize, so lineCount() has to answer from a layout that
    // already fits the new width.
    EXPECT_EQ(text->lineCount(), 2);
    EXPECT_EQ(text->layoutCount(), 3);
}

}  // namespace
