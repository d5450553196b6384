// Transforms, sibling order, tags and searches.
#include <glm/gtc/quaternion.hpp>

#include "scene_fixture.h"

using namespace scenetest;
using pf::Engine;
using pf::GameObject;
using pf::Object;
using pf::Quat;
using pf::Vec3;

namespace {

using Hierarchy = SceneTest;

// Compares with a tolerance, because rotations go through floating-point trigonometry and don't
// land exactly on whole numbers.
void ExpectNear(Vec3 a, Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

TEST_F(Hierarchy, WorldValuesFollowTheParentChain) {
    auto* p = GameObject::Create("p");
    auto* c = GameObject::Create("c", p);
    p->transform()->SetLocalPosition({10, 0, 0});
    p->transform()->SetLocalEulerAngles({0, 0, 90});
    p->transform()->SetLocalScale({2, 2, 2});
    c->transform()->SetLocalPosition({1, 0, 0});
    // The parent's scale applies first, then its rotation, then its position: (1, 0, 0) becomes
    // (2, 0, 0), a quarter turn about z makes it (0, 2, 0), and adding (10, 0, 0) gives (10, 2,
    // 0).
    ExpectNear(c->transform()->position(), {10, 2, 0}, "rotated and scaled");
    ExpectNear(c->transform()->lossyScale(), {2, 2, 2}, "lossy scale");
    ExpectNear(p->transform()->InverseTransformPoint(p->transform()->TransformPoint({3, -1, 5})), {3, -1, 5},
               "round trip");
    // This is the parent's own position, so the local value must come out as zero whatever the
    // parent's rotation and scale.
    c->transform()->SetPosition({10, 0, 0});
    ExpectNear(c->transform()->localPosition(), {0, 0, 0}, "SetPosition solves the local value");
    // The direction gets the quarter turn but keeps its length of 1 although the parent is scaled
    // by 2.
    ExpectNear(c->transform()->TransformDirection({1, 0, 0}), {0, 1, 0}, "direction ignores scale");
}

// One way of reparenting a child that starts at (1, 2, 3), with the position expected in world and
// in local terms.
struct ReparentCase {
    bool worldPositionStays;
    Vec3 expectWorld;
    Vec3 expectLocal;
};

TEST_F(Hierarchy, SetParentKeepsWorldOrLocalValues) {
    const ReparentCase cases[] = {
        {true, {1, 2, 3}, {-4.5f, 1, 1.5f}},  // parent at (10,0,0) scaled 2: (1-10)/2, 2/2, 3/2
        {false, {12, 4, 6}, {1, 2, 3}},
    };
    for (const auto& tc : cases) {
        auto* p = GameObject::Create("p");
        p->transform()->SetLocalPosition({10, 0, 0});
        p->transform()->SetLocalScale({2, 2, 2});
        auto* c = GameObject::Create("c");
        c->transform()->SetLocalPosition({1, 2, 3});
        // Without keeping the world position, the local values stay and the parent acts on them:
        // 10 + 1 * 2 = 12, 2 * 2 = 4, 3 * 2 = 6.
        ASSERT_TRUE(c->transform()->SetParent(p->transform(), tc.worldPositionStays));
        ExpectNear(c->transform()->position(), tc.expectWorld, "world");
        ExpectNear(c->transform()->localPosition(), tc.expectLocal, "local");
        // Keeping the world values covers scale too: the child still measures 1 under a parent
        // scaled by 2. Otherwise it takes on the parent's 2.
        ExpectNear(c->transform()->lossyScale(), tc.worldPositionStays ? Vec3(1) : Vec3(2), "scale");
        Object::DestroyImmediate(p);
        // The child belongs to p by now and goes with it, so this call gets a dead pointer, which
        // is ignored.
        Object::DestroyImmediate(c);
    }
}

TEST_F(Hierarchy, SetParentRefusesCycles) {
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b", a);
    auto* c = GameObject::Create("c", b);
    // c is a grandchild of a, so this would close a loop that walks such as root() could not
    // leave. A refused call returns false and leaves the parent as it was.
    EXPECT_FALSE(a->transform()->SetParent(c->transform()));
    EXPECT_FALSE(a->transform()->SetParent(a->transform()));
    EXPECT_EQ(a->transform()->parent(), nullptr);
    EXPECT_EQ(c->transform()->root(), a->transform());
    // A null parent is valid: it makes c a root and takes it off b's list of children.
    EXPECT_TRUE(c->transform()->SetParent(nullptr));
    EXPECT_EQ(b->transform()->childCount(), 0);
}

TEST_F(Hierarchy, SiblingOrder) {
    auto* p = GameObject::Create("p");
    GameObject* k[3];
    for (int i = 0; i < 3; ++i) k[i] = GameObject::Create(std::to_string(i), p);
    // Joins the children's names in sibling order, so one string shows the whole order.
    auto names = [&] {
        std::string s;
        for (int i = 0; i < p->transform()->childCount(); ++i)
            s += p->transform()->GetChild(i)->gameObject()->name();
        return s;
    };
    EXPECT_EQ(names(), "012");
    k[2]->transform()->SetAsFirstSibling();
    EXPECT_EQ(names(), "201");
    k[2]->transform()->SetAsLastSibling();
    EXPECT_EQ(names(), "012");
    // The index counts after the child has been taken out: "012" without 0 is "12", and inserting
    // at 1 gives "102".
    k[0]->transform()->SetSiblingIndex(1);
    EXPECT_EQ(names(), "102");
    // An index past the end is clamped to the last place, whereas GetChild with such an index
    // returns null.
    k[1]->transform()->SetSiblingIndex(99);
    EXPECT_EQ(names(), "021");
    EXPECT_EQ(k[1]->transform()->GetSiblingIndex(), 2);
    EXPECT_EQ(p->transform()->GetChild(3), nullptr);
    EXPECT_EQ(p->transform()->Find("2"), k[2]->transform());
}

// Overrides no hooks; the id merely tells in the results which marker was found.
class Marker : public pf::Component {
public:
    explicit Marker(int id) : id(id) {}
    int id;
};

// root(tag Root) ─ a(M1) ─ a1(M2, inactive) ─ a11(M3)
//                └ b(M4, disabled) ─ b1(M5)
class Search : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        root = GameObject::Create("root");
        root->SetTag("Root");
        a = GameObject::Create("a", root);
        a1 = GameObject::Create("a1", a);
        a11 = GameObject::Create("a11", a1);
        b = GameObject::Create("b", root);
        b1 = GameObject::Create("b1", b);
        a->AddComponent<Marker>(1);
        a1->AddComponent<Marker>(2);
        a11->AddComponent<Marker>(3);
        b->AddComponent<Marker>(4)->SetEnabled(false);
        b1->AddComponent<Marker>(5);
        // Turned off after the markers are attached. This also makes a11 inactive in the
        // hierarchy, although its own flag stays on. Disabling marker 4 affects that component
        // alone, so b and b1 stay active.
        a1->SetActive(false);
        a11->SetTag("Deep");
    }
    static std::vector<int> Ids(const std::vector<Marker*>& v) {
        std::vector<int> ids;
        for (auto* m : v) ids.push_back(m->id);
        return ids;
    }
    GameObject *root, *a, *a1, *a11, *b, *b1;
};

TEST_F(Search, ComponentsInChildrenAreDepthFirstSelfFirst) {
    std::vector<Marker*> out;
    root->GetComponentsInChildren(out, true);
    EXPECT_EQ(Ids(out), (std::vector<int>{1, 2, 3, 4, 5}));
    // The same vector is passed again and ends up with just the new results, so the search
    // replaces its contents.
    root->GetComponentsInChildren(out, false);
    EXPECT_EQ(Ids(out), (std::vector<int>{1, 4, 5}));  // disabled components count, inactive objects don't
    EXPECT_EQ(a1->GetComponentInChildren<Marker>(true)->id, 2);
    // a1 itself is inactive and so is everything below it, which leaves nothing to find.
    EXPECT_EQ(a1->GetComponentInChildren<Marker>(false), nullptr);
    EXPECT_EQ(b->GetComponentInChildren<Marker>()->id, 4);
    EXPECT_EQ(b1->GetComponentInParent<Marker>()->id, 5);
    // The climb starts at a11, passes over it and a1 as inactive, and stops at a.
    EXPECT_EQ(a11->GetComponentInParent<Marker>(false)->id, 1);  // inactive ones are skipped
    EXPECT_EQ(a11->GetComponentInParent<Marker>(true)->id, 3);
}

TEST_F(Search, FindObjectOfTypeWantsActiveAndEnabled) {
    EXPECT_EQ(pf::FindObjectOfType<Marker>()->id, 1);
    // Disabling marker 1 leaves marker 5 as the one that is both enabled and on an active object.
    // Passing true lifts both conditions, so marker 1 is found again.
    a->GetComponent<Marker>()->SetEnabled(false);
    EXPECT_EQ(pf::FindObjectOfType<Marker>()->id, 5);  // 2, 3 inactive; 4 disabled
    EXPECT_EQ(pf::FindObjectOfType<Marker>(true)->id, 1);
    std::vector<Marker*> all;
    pf::FindObjectsOfType(all);
    EXPECT_EQ(Ids(all), (std::vector<int>{5}));
    EXPECT_EQ(pf::FindObjectOfType<Probe>(), nullptr);
}

TEST_F(Search, TagsFindOnlyActiveAndLiveObjects) {
    EXPECT_EQ(GameObject::FindWithTag("Root"), root);
    EXPECT_EQ(GameObject::FindWithTag("Deep"), nullptr);  // inactive
    EXPECT_TRUE(a11->CompareTag("Deep"));
    EXPECT_EQ(root->GetComponentInChildren<Marker>(true)->gameObject()->tag(), "Untagged");
    // Activating the parent is enough to make a11 findable, since its own flag was never off.
    a1->SetActive(true);
    EXPECT_EQ(GameObject::FindWithTag("Deep"), a11);
    Object::Destroy(a11);
    // Destroy is deferred, so the step is needed before the tag search can come back empty.
    Engine::Step();
    EXPECT_EQ(GameObject::FindWithTag("Deep"), nullptr);
    Object::Destroy(root);
    Engine::Step();
    EXPECT_EQ(GameObject::FindWithTag("Root"), nullptr);
    EXPECT_EQ(pf::FindObjectOfType<Marker>(true), nullptr);
}

TEST_F(Search, RootsSearchedInOrder) {
    auto* second = GameObject::Create("second");
    second->SetTag("Root");
    EXPECT_EQ(GameObject::FindWithTag("Root"), root);
    // A new root goes last, so the older object won the search above. Moving it first reverses
    // that, because roots are searched in sibling order.
    second->transform()->SetAsFirstSibling();
    EXPECT_EQ(GameObject::FindWithTag("Root"), second);
    std::vector<GameObject*> tagged;
    GameObject::FindGameObjectsWithTag("Root", tagged);
    EXPECT_EQ(tagged, (std::vector<GameObject*>{second, root}));
}

}  // namespace
