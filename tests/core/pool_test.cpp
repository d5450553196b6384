/*
 * Exercises two kinds of pool. ObjectPoolH and ListPoolH hand out plain objects and take them back
 * through Release, while PoolM hands out scene objects built by a template's factory and treats a
 * copy as free once it is inactive, with no release call. PoolMTest gives each test a new engine,
 * one manager and two templates that share a factory but are pooled separately.
 */
#include "core/object_pool_h.h"
#include "core/pool_m.h"

#include "platform/scene/game_object.h"
#include "scene_fixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

struct Thing {
    // Raised by the release action, so it shows that the action received the right object.
    int uses = 0;
};

class Marker : public pf::Component {};

}  // namespace

TEST(ObjectPoolH, CountsAndLastReleasedFirst) {
    int gets = 0, releases = 0;
    ObjectPoolH<Thing> pool(HCallback<Thing*>([&gets](Thing*) { ++gets; }),
                            HCallback<Thing*>([&releases](Thing* t) { ++t->uses, ++releases; }));
    Thing* a = pool.Get();
    Thing* b = pool.Get();
    EXPECT_NE(a, b);
    pool.Release(a);
    pool.Release(b);
    EXPECT_EQ(pool.countAll(), 2);
    EXPECT_EQ(pool.countInactive(), 2);
    EXPECT_EQ(pool.countActive(), 0);
    // The free objects behave like a stack: b was released after a, so b is on top.
    EXPECT_EQ(pool.Get(), b);
    // Two objects exist and one is free, so 2 - 1 = 1 is in use.
    EXPECT_EQ(pool.countActive(), 1);
    // The get action runs for new and reused objects alike: two new ones and one reuse.
    EXPECT_EQ(gets, 3);
    EXPECT_EQ(releases, 2);
    EXPECT_EQ(b->uses, 1);

    // Both actions are optional, so Get and Release must cope with empty callbacks.
    ObjectPoolH<Thing> bare;  // no actions
    bare.Release(bare.Get());
    EXPECT_EQ(bare.countInactive(), 1);
}

TEST(ListPoolH, ReleasedListComesBackEmpty) {
    std::vector<int>* l = ListPoolH<int>::Get();
    for (int i = 0; i < 10; ++i) l->push_back(i);
    // After this call the list belongs to the pool again. The pointer is kept only to compare
    // addresses.
    ListPoolH<int>::Release(l);
    std::vector<int>* again = ListPoolH<int>::Get();
    EXPECT_EQ(again, l);
    EXPECT_TRUE(again->empty());
    EXPECT_NE(ListPoolH<int>::Get(), again);  // none free: a new one
}

namespace {

class PoolMTest : public SceneTest {
protected:
    void SetUp() override {
        // The engine has to run before the manager's object can be created.
        SceneTest::SetUp();
        pool = pf::GameObject::Create("PoolM")->AddComponent<PoolM>();
    }
    // The odd position (5, 5, 5) shows whether the pool really places a copy, and Marker is what
    // the component lookup finds. The function is static so that its address fits the template's
    // factory field.
    static pf::GameObject* MakeCopy(pf::GameObject* parent) {
        pf::GameObject* g = pf::GameObject::Create("Copy", parent);
        g->transform()->SetLocalPosition({5, 5, 5});
        g->AddComponent<Marker>();
        return g;
    }
    PoolM* pool = nullptr;
    PoolTemplate tmpl{"Player", &PoolMTest::MakeCopy};
    PoolTemplate other{"Other", &PoolMTest::MakeCopy};
};

}  // namespace

TEST_F(PoolMTest, BusyCopiesAreNotSharedAndFreeOnesAreReused) {
    // The manager away from the origin and turned, so that local and world placement differ.
    const pf::Quat poolTurn = glm::angleAxis(glm::radians(90.f), pf::Vec3(0, 0, 1));
    pool->transform()->SetLocalPosition({100, 0, 0});
    pool->transform()->SetLocalRotation(poolTurn);
    const pf::Quat tilt = glm::angleAxis(glm::radians(30.f), pf::Vec3(1, 0, 0));
    pf::GameObject* first = pool->GetPooledGO(&tmpl, {1, 0, 0});
    // The first copy is still active and therefore busy, so this call has to build another.
    pf::GameObject* second = pool->GetPooledGO(&tmpl, {2, 0, 0}, tilt, pf::Vec3(1));
    EXPECT_NE(first, second);
    EXPECT_EQ(pool->GetPooledList(&tmpl).size(), 2u);
    // No parent: under the manager, placed locally by default (position and rotation).
    EXPECT_EQ(first->transform()->parent(), pool->transform());
    EXPECT_EQ(first->transform()->localPosition(), pf::Vec3(1, 0, 0));
    // The manager's quarter turn maps local (1, 0, 0) to (0, 1, 0), and its offset of 100 then
    // gives (100, 1, 0).
    const pf::Vec3 firstWorld = first->transform()->position();
    EXPECT_NEAR(firstWorld.x, 100.f, 1e-4f);
    EXPECT_NEAR(firstWorld.y, 1.f, 1e-4f);
    // A quaternion and its negation are the same rotation, so the absolute dot product is compared
    // with 1.
    EXPECT_NEAR(std::fabs(glm::dot(second->transform()->localRotation(), tilt)), 1.f, 1e-5f);

    // Both free: the one made earlier comes back, moved, placed in world space, scaled and active.
    second->SetActive(false);
    // Deactivated in reverse order of creation, so that getting the first copy back shows that
    // list order counts and not the order of release.
    first->SetActive(false);
    pf::GameObject* parent = pf::GameObject::Create("Parent");
    parent->transform()->SetLocalPosition({10, 0, 0});
    parent->transform()->SetLocalRotation(poolTurn);
    const pf::Quat turn = glm::angleAxis(glm::radians(45.f), pf::Vec3(0, 1, 0));
    // The last argument turns off local placement: position and rotation are then world values
    // despite the parent.
    pf::GameObject* again = pool->GetPooledGO(&tmpl, {3, 0, 0}, turn, {2, 2, 2}, parent->transform(), false);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(again->activeSelf());
    EXPECT_EQ(again->transform()->parent(), parent->transform());
    const pf::Vec3 world = again->transform()->position();
    EXPECT_NEAR(world.x, 3.f, 1e-4f);
    EXPECT_NEAR(world.y, 0.f, 1e-4f);
    EXPECT_NEAR(std::fabs(glm::dot(again->transform()->rotation(), turn)), 1.f, 1e-5f) << "world rotation";
    // The world offset from the parent is 3 - 10 = -7 along x. Undoing the parent's 90 degree turn
    // makes it (0, 7).
    const pf::Vec3 local = again->transform()->localPosition();  // (-7, 0) seen from the turned parent
    EXPECT_NEAR(local.x, 0.f, 1e-4f);
    EXPECT_NEAR(local.y, 7.f, 1e-4f);
    EXPECT_EQ(again->transform()->localScale(), pf::Vec3(2));
    EXPECT_EQ(pool->GetPooledList(&tmpl).size(), 2u);
}

TEST_F(PoolMTest, DeadCopiesAreSkippedAndComponentsLookedUp) {
    pf::GameObject* a = pool->GetPooledGO(&tmpl, {0, 0, 0});
    a->SetActive(false);
    pf::Object::DestroyImmediate(a);  // destroyed by someone else: a dead entry
    Marker* m = pool->GetPooled<Marker>(&tmpl, {0, 0, 0}, pf::Quat(1, 0, 0, 0), pf::Vec3(1));
    ASSERT_NE(m, nullptr);
    // The dead entry is still counted beside the new copy; it is skipped, not removed.
    EXPECT_EQ(pool->GetPooledList(&tmpl).size(), 2u);
    // Copies carry no PoolM, so the lookup yields null even though the template is valid.
    EXPECT_EQ(pool->GetPooled<PoolM>(&tmpl, {0, 0, 0}, pf::Quat(1, 0, 0, 0), pf::Vec3(1)), nullptr);
    EXPECT_EQ(pool->GetPooledGO(nullptr, {0, 0, 0}), nullptr);

    // A template without a factory can build nothing, and the caller gets null.
    PoolTemplate empty{"Empty", nullptr};
    EXPECT_EQ(pool->GetPooledGO(&empty, {0, 0, 0}), nullptr);
}

TEST_F(PoolMTest, ForceClearHonoursTheExclusionList) {
    pf::GameObject* kept = pool->GetPooledGO(&tmpl, {0, 0, 0});
    pf::GameObject* cleared = pool->GetPooledGO(&other, {0, 0, 0});
    // Templates are excluded by address. The copy of the other template is the control that shows
    // the clearing really ran.
    pool->ForceClearExclusionList.push_back(&tmpl);
    pool->ForceClearInstances();
    EXPECT_TRUE(kept->activeSelf());
    EXPECT_FALSE(cleared->activeSelf());
    EXPECT_EQ(pool->GetPooledList(&other).size(), 1u);  // still listed, now free

    // Clearing one named template ignores the exclusion list, on which it still stands.
    pool->ForceClearInstance(&tmpl);
    EXPECT_FALSE(kept->activeSelf());
}

TEST_F(PoolMTest, DisablingTheManagerDestroysEveryCopy) {
    // Handles turn false once their object is destroyed, whereas raw pointers would dangle and
    // could not be tested.
    pf::Handle<pf::GameObject> a = pool->GetPooledGO(&tmpl, {0, 0, 0});
    // This copy sits under a foreign parent, so it is not reached through the manager's children;
    // it has to be found through the pool's own records.
    pf::Handle<pf::GameObject> b = pool->GetPooledGO(&other, {0, 0, 0}, pf::Quat(1, 0, 0, 0), pf::Vec3(1),
                                                     pf::GameObject::Create("Elsewhere")->transform());
    pool->SetEnabled(false);
    EXPECT_TRUE(pool->GetAllPooledDic().empty());
    // The records are emptied at once, but the objects are checked only after a frame has ended.
    Frames(1);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);

    // A manager that is enabled again starts from an empty list, so the count is 1.
    pool->SetEnabled(true);
    EXPECT_NE(pool->GetPooledGO(&tmpl, {0, 0, 0}), nullptr);
    EXPECT_EQ(pool->GetPooledList(&tmpl).size(), 1u);
}
