// Edits of the scene tree made from inside frame hooks.
#include "scene_fixture.h"

using namespace scenetest;
using pf::Engine;
using pf::GameObject;
using pf::Object;

namespace {

// The logs in these tests depend on creation order: A's object is made first, so A's hooks run
// before B's and an action in A.Update comes before B's turn.
class TreeEdit : public SceneTest {
protected:
    // Two objects, probe A on the first, B on the second, both started.
    void SetUp() override {
        SceneTest::SetUp();
        oa = GameObject::Create("a");
        ob = GameObject::Create("b");
        a = oa->AddComponent<Probe>("A");
        b = ob->AddComponent<Probe>("B");
        // This is frame 1, so the first step inside a test is frame 2. It also gets both Start
        // hooks out of the way.
        Engine::Step();
        Take();
    }
    GameObject* oa = nullptr;
    GameObject* ob = nullptr;
    Probe* a = nullptr;
    Probe* b = nullptr;
};

TEST_F(TreeEdit, ComponentAddedDuringUpdateStartsThisFrameAndUpdatesNext) {
    a->onUpdate = [](Probe* self) {
        // Limited to frame 2, or every update would add another probe. N missed the update pass
        // but is started right after it, in time for LateUpdate of the same frame.
        if (pf::Time::frameCount() == 2) self->gameObject()->AddComponent<Probe>("N");
    };
    Engine::Step();
    EXPECT_EQ(Take(), (Events{"A.Update", "N.Awake", "N.OnEnable", "B.Update", "N.Start", "A.LateUpdate",
                              "B.LateUpdate", "N.LateUpdate"}));
    Engine::Step();
    EXPECT_EQ(Take(),
              (Events{"A.Update", "B.Update", "N.Update", "A.LateUpdate", "B.LateUpdate", "N.LateUpdate"}));
}

TEST_F(TreeEdit, DestroyOfALaterSiblingDuringUpdateSkipsItAndTearsDownAtEnd) {
    // Destroy just marks B's object. The mark is enough to skip its Update and LateUpdate, and the
    // hooks of the tear-down wait for the end of the frame.
    a->onUpdate = [this](Probe*) { Object::Destroy(ob); };
    Engine::Step();
    EXPECT_EQ(Take(), (Events{"A.Update", "A.LateUpdate", "B.OnDisable", "B.OnDestroy"}));
}

TEST_F(TreeEdit, DestroyImmediateDuringUpdate) {
    // Here B's hooks run nested inside A.Update, so they are logged before A.LateUpdate.
    a->onUpdate = [this](Probe*) { Object::DestroyImmediate(ob); };
    Engine::Step();
    EXPECT_EQ(Take(), (Events{"A.Update", "B.OnDisable", "B.OnDestroy", "A.LateUpdate"}));
    // The object is gone by now, so the action must not run again with the old pointer.
    a->onUpdate = nullptr;
    Engine::Step();
    EXPECT_EQ(Take(), (Events{"A.Update", "A.LateUpdate"}));
}

TEST_F(TreeEdit, ComponentDestroyingItselfImmediatelyInUpdate) {
    // Both the probe and the function being run belong to the object destroyed here, so nothing
    // may follow that uses self.
    b->onUpdate = [](Probe* self) { Object::DestroyImmediate(self->gameObject()); };
    Engine::Step();
    EXPECT_EQ(Take(), (Events{"A.Update", "B.Update", "B.OnDisable", "B.OnDestroy", "A.LateUpdate"}));
    EXPECT_FALSE(pf::IsAlive(ob));
}

TEST_F(TreeEdit, DeactivatingASiblingDuringUpdate) {
    // B.OnDisable is logged inside this call, and B, whose turn has not come yet, is left out of
    // both passes.
    a->onUpdate = [this](Probe*) { ob->SetActive(false); };
    Engine::Step();
    EXPECT_EQ(Take(), (Events{"A.Update", "B.OnDisable", "A.LateUpdate"}));
    a->onUpdate = [this](Probe*) { ob->SetActive(true); };
    Engine::Step();
    // Reactivated before its turn: it runs in the same phase.
    EXPECT_EQ(Take(), (Events{"A.Update", "B.OnEnable", "B.Update", "A.LateUpdate", "B.LateUpdate"}));
}

TEST_F(TreeEdit, ReparentingDuringUpdate) {
    auto* hidden = GameObject::Create("hidden");
    // Anything placed below this object becomes inactive in the hierarchy without its own active
    // flag changing.
    hidden->SetActive(false);
    auto* moved = GameObject::Create("moved");
    moved->transform()->SetPosition({3, 4, 0});
    hidden->transform()->SetPosition({1, 1, 0});
    Engine::Step();
    Take();

    // Moving B's object under the inactive parent disables B at once, exactly as deactivating it
    // would.
    a->onUpdate = [&](Probe*) { ob->transform()->SetParent(hidden->transform()); };
    Engine::Step();
    EXPECT_EQ(Take(), (Events{"A.Update", "B.OnDisable", "A.LateUpdate"}));
    EXPECT_EQ(ob->transform()->parent(), hidden->transform());

    a->onUpdate = [&](Probe*) {
        moved->transform()->SetParent(oa->transform(), true);
        // As a root again, B's object is active. This happens before B's turn, so it is enabled
        // and updated in the same frame.
        ob->transform()->SetParent(nullptr);
    };
    Engine::Step();
    EXPECT_EQ(Take(), (Events{"A.Update", "B.OnEnable", "B.Update", "A.LateUpdate", "B.LateUpdate"}));
    EXPECT_EQ(moved->transform()->parent(), oa->transform());
    EXPECT_FLOAT_EQ(moved->transform()->position().x, 3.f);
}

TEST_F(TreeEdit, ObjectsCreatedInOnDestroySurvive) {
    // The new object is made in the middle of the end-of-frame tear-down. It must not be swept up
    // with B: F wakes at once and gets its Start at the head of the next frame, before A.Update.
    b->onDestroy = [](Probe*) { GameObject::Create("phoenix")->AddComponent<Probe>("F"); };
    Object::Destroy(ob);
    Engine::Step();
    EXPECT_EQ(Take(),
              (Events{"A.Update", "A.LateUpdate", "B.OnDisable", "B.OnDestroy", "F.Awake", "F.OnEnable"}));
    ASSERT_NE(GameObject::Find("phoenix"), nullptr);
    Engine::Step();
    EXPECT_EQ(Take(), (Events{"F.Start", "A.Update", "F.Update", "A.LateUpdate", "F.LateUpdate"}));
}

TEST_F(TreeEdit, ChildrenAddedToADyingParentDieWithIt) {
    Object::Destroy(oa);
    // The parent is already marked, so the child takes over the mark when it is created and dies
    // in the same tear-down.
    auto* late = GameObject::Create("late child", oa);
    late->AddComponent<Probe>("L");
    EXPECT_TRUE(late->isPendingDestroy());
    Engine::Step();
    EXPECT_FALSE(pf::IsAlive(late));
    EXPECT_TRUE(pf::IsAlive(ob));
}

TEST_F(TreeEdit, ChildMovedOutOfADyingParentIsStillDestroyed) {
    auto* child = GameObject::Create("child", oa);
    Object::Destroy(oa);
    // Destroy marked the whole tree, and moving the child to the root does not lift its mark.
    child->transform()->SetParent(nullptr);
    Engine::Step();
    EXPECT_FALSE(pf::IsAlive(child));
}

TEST_F(TreeEdit, DisablingInsideOnEnableIsPairedCorrectly) {
    auto* go = GameObject::Create("c");
    go->SetActive(false);
    // Awake is put off while the object is inactive, which leaves time to set onEnable below
    // before the hook runs.
    auto* p = go->AddComponent<Probe>("C");
    p->onEnable = [](Probe* self) { self->gameObject()->SetActive(false); };
    Take();
    // The hook deactivates the object while this call is still activating it. OnEnable must be
    // matched by exactly one OnDisable, and the object must end up inactive, so the next frame
    // holds no C entry, not even Start.
    go->SetActive(true);
    EXPECT_EQ(Take(), (Events{"C.Awake", "C.OnEnable", "C.OnDisable"}));
    EXPECT_FALSE(go->activeInHierarchy());
    Engine::Step();
    EXPECT_EQ(Take(), (Events{"A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"}));
}

TEST_F(TreeEdit, TearDownRejectsEditsOfTheDyingTree) {
    auto* child = GameObject::Create("child", oa);
    auto* outside = GameObject::Create("outside");
    // Runs in the middle of the tear-down, when the child is still there to be used. Each edit is
    // refused through its return value or ignored, so the child cannot escape to "outside".
    a->onDisable = [&](Probe* self) {
        EXPECT_FALSE(child->transform()->SetParent(outside->transform()));
        EXPECT_EQ(self->gameObject()->AddComponent<Probe>("X"), nullptr);
        Object::DestroyImmediate(child);  // ignored: already being torn down
    };
    Object::DestroyImmediate(oa);
    EXPECT_FALSE(pf::IsAlive(child));
    EXPECT_TRUE(pf::IsAlive(outside));
    // Confirms that the refused move left no link to the destroyed child.
    EXPECT_EQ(outside->transform()->childCount(), 0);
}

}  // namespace
