#include "core/object_pool_h.h"
#include "core/pool_m.h"

#include "platform/scene/game_object.h"
#include "scene_fixture.h"

#include <string>
#include <vector>

namespace {

struct Thing {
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
    EXPECT_EQ(pool.Get(), b);
    EXPECT_EQ(pool.countActive(), 1);
    EXPECT_EQ(gets, 3);
    EXPECT_EQ(releases, 2);
    EXPECT_EQ(b->uses, 1);

    ObjectPoolH<Thing> bare;  // no actions
    bare.Release(bare.Get());
    EXPECT_EQ(bare.countInactive(), 1);
}

TEST(ListPoolH, ReleasedListComesBackEmpty) {
    std::vector<int>* l = ListPoolH<int>::Get();
    for (int i = 0; i < 10; ++i) l->push_back(i);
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
        SceneTest::SetUp();
        pool = pf::GameObject::Create("PoolM")->AddComponent<PoolM>();
    }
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
    pf::GameObject* first = pool->GetPooledGO(&tmpl, {1, 0, 0});
    pf::GameObject* second = pool->GetPooledGO(&tmpl, {2, 0, 0});
    EXPECT_NE(first, second);
    EXPECT_EQ(pool->GetPooledList(&tmpl).size(), 2u);
    // No parent: under the manager, placed locally.
    EXPECT_EQ(first->transform()->parent(), pool->transform());
    EXPECT_EQ(first->transform()->localPosition(), pf::Vec3(1, 0, 0));

    // Both free: the one made earlier comes back, moved, placed, scaled and active.
    second->SetActive(false);
    first->SetActive(false);
    pf::GameObject* parent = pf::GameObject::Create("Parent");
    parent->transform()->SetLocalPosition({10, 0, 0});
    const pf::Quat turn = glm::angleAxis(glm::radians(90.f), pf::Vec3(0, 0, 1));
    pf::GameObject* again = pool->GetPooledGO(&tmpl, {3, 0, 0}, turn, {2, 2, 2}, parent->transform(), false);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(again->activeSelf());
    EXPECT_EQ(again->transform()->parent(), parent->transform());
    EXPECT_NEAR(again->transform()->position().x, 3.f, 1e-5f);  // world placement
    EXPECT_NEAR(again->transform()->localPosition().x, -7.f, 1e-5f);
    EXPECT_EQ(again->transform()->localScale(), pf::Vec3(2));
    EXPECT_EQ(pool->GetPooledList(&tmpl).size(), 2u);
}

TEST_F(PoolMTest, DeadCopiesAreSkippedAndComponentsLookedUp) {
    pf::GameObject* a = pool->GetPooledGO(&tmpl, {0, 0, 0});
    a->SetActive(false);
    pf::Object::DestroyImmediate(a);  // destroyed by someone else: a dead entry
    Marker* m = pool->GetPooled<Marker>(&tmpl, {0, 0, 0}, pf::Quat(1, 0, 0, 0), pf::Vec3(1));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(pool->GetPooledList(&tmpl).size(), 2u);
    EXPECT_EQ(pool->GetPooled<PoolM>(&tmpl, {0, 0, 0}, pf::Quat(1, 0, 0, 0), pf::Vec3(1)), nullptr);
    EXPECT_EQ(pool->GetPooledGO(nullptr, {0, 0, 0}), nullptr);

    PoolTemplate empty{"Empty", nullptr};
    EXPECT_EQ(pool->GetPooledGO(&empty, {0, 0, 0}), nullptr);
}

TEST_F(PoolMTest, ForceClearHonoursTheExclusionList) {
    pf::GameObject* kept = pool->GetPooledGO(&tmpl, {0, 0, 0});
    pf::GameObject* cleared = pool->GetPooledGO(&other, {0, 0, 0});
    pool->ForceClearExclusionList.push_back(&tmpl);
    pool->ForceClearInstances();
    EXPECT_TRUE(kept->activeSelf());
    EXPECT_FALSE(cleared->activeSelf());
    EXPECT_EQ(pool->GetPooledList(&other).size(), 1u);  // still listed, now free

    pool->ForceClearInstance(&tmpl);
    EXPECT_FALSE(kept->activeSelf());
}

TEST_F(PoolMTest, DisablingTheManagerDestroysEveryCopy) {
    pf::Handle<pf::GameObject> a = pool->GetPooledGO(&tmpl, {0, 0, 0});
    pf::Handle<pf::GameObject> b = pool->GetPooledGO(&other, {0, 0, 0}, pf::Quat(1, 0, 0, 0), pf::Vec3(1),
                                                     pf::GameObject::Create("Elsewhere")->transform());
    pool->SetEnabled(false);
    EXPECT_TRUE(pool->GetAllPooledDic().empty());
    Frames(1);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);

    pool->SetEnabled(true);
    EXPECT_NE(pool->GetPooledGO(&tmpl, {0, 0, 0}), nullptr);
    EXPECT_EQ(pool->GetPooledList(&tmpl).size(), 1u);
}
