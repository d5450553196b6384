/*
 * Checks how StonBehaviour picks, announces and replaces the single instance of a manager type.
 * The test managers write each hook call to a shared log, and the tests compare its order with the
 * expected one. ST() can find an instance that has already been created, one in the registry built
 * from the tagged root, or one found by searching the scene. Registry and singletons are
 * class-wide state, which SceneTest resets around each test.
 */
#include "core/ston_base.h"

#include "platform/scene/game_object.h"
#include "scene_fixture.h"

#include <string>
#include <vector>

namespace {

// Shared by all manager types. The instance id in each entry tells two managers of the same type
// apart.
std::vector<std::string> g_log;

// Logs "<hook>#<instance id>".
template <class Self>
class LoggingMgr : public StonBehaviour<Self> {
protected:
    void initedSton() override { log("inited"); }
    void Created_Ston() override { log("created"); }
    void Enabled_Ston() override { log("enabled"); }
    void Destroyed_Ston() override { log("destroyed"); }

private:
    void log(const char* hook) {
        // The base class depends on the template parameter, so this-> is needed for the inherited
        // method to be found.
        g_log.push_back(std::string(hook) + "#" + std::to_string(this->GetInstanceID()));
    }
};

// Each type passes itself as the template argument and so has a singleton of its own.
class MgrA : public LoggingMgr<MgrA> {};
class MgrB : public LoggingMgr<MgrB> {};

// Reads MgrA::ST() in its own creation step.
class EarlyReader : public pf::Component {
public:
    MgrA* seen = nullptr;

protected:
    // Runs inside AddComponent on an active object, which can be before the manager itself has
    // been created.
    void Awake() override { seen = MgrA::ST(); }
};

// Builds an expected entry in the log's format. It reads the object, so it must be called while
// the object is alive.
std::string H(const char* hook, const pf::Object* o) {
    return std::string(hook) + "#" + std::to_string(o->GetInstanceID());
}

class StonTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        g_log.clear();
    }
};

}  // namespace

TEST_F(StonTest, UnaskedSingletonRunsInitedCreatedEnabled) {
    // Asking too early gives null and creates nothing, and the miss is not remembered: the same
    // call succeeds further down.
    EXPECT_EQ(MgrA::ST(), nullptr);
    EXPECT_FALSE(MgrA::IsExistSton());
    MgrA* a = pf::GameObject::Create("A")->AddComponent<MgrA>();
    // All three hooks have run by the time AddComponent returns; no frame is needed.
    EXPECT_EQ(g_log, (std::vector<std::string>{H("inited", a), H("created", a), H("enabled", a)}));
    EXPECT_TRUE(MgrA::IsExistSton());
    EXPECT_EQ(MgrA::ST(), a);
}

TEST_F(StonTest, ReadBeforeCreationRunsInitedFirstAndOnlyOnce) {
    // The manager waits inactive under the root; another component asks for it first.
    pf::GameObject* root = pf::GameObject::Create("Root");
    root->SetTag(StonBase::ROOT_TAG);
    pf::GameObject* holder = pf::GameObject::Create("Holder", root);
    // Deactivated before the component is added, so that its creation step is held back.
    holder->SetActive(false);
    MgrA* a = holder->AddComponent<MgrA>();
    EXPECT_TRUE(g_log.empty());  // inactive: not created yet

    EarlyReader* reader = pf::GameObject::Create("Reader")->AddComponent<EarlyReader>();
    EXPECT_EQ(reader->seen, a);
    // Being asked for runs only the first hook. The other two wait until the object becomes
    // active.
    EXPECT_EQ(g_log, std::vector<std::string>{H("inited", a)});

    holder->SetActive(true);
    // Activation adds the two missing hooks but does not repeat the first.
    EXPECT_EQ(g_log, (std::vector<std::string>{H("inited", a), H("created", a), H("enabled", a)}));
    holder->SetActive(false);
    holder->SetActive(true);
    EXPECT_EQ(g_log.back(), H("enabled", a));
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), H("inited", a)), 1);
}

TEST_F(StonTest, SecondInstanceOnlyGetsEnableHooks) {
    MgrA* first = pf::GameObject::Create("A1")->AddComponent<MgrA>();
    g_log.clear();
    MgrA* second = pf::GameObject::Create("A2")->AddComponent<MgrA>();
    // The first instance keeps its role, so the second gets neither the inited nor the created
    // hook.
    EXPECT_EQ(g_log, std::vector<std::string>{H("enabled", second)});

    second->SetEnabled(false);
    second->SetEnabled(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{H("enabled", second), H("enabled", second)}));

    pf::Object::DestroyImmediate(second->gameObject());
    EXPECT_EQ(g_log.size(), 2u);  // no destroyed hook: it never was the singleton
    EXPECT_EQ(MgrA::ST(), first);
}

TEST_F(StonTest, DestroyedSingletonIsReplacedOrNone) {
    pf::GameObject* root = pf::GameObject::Create("Root");
    root->SetTag(StonBase::ROOT_TAG);
    MgrA* a1 = pf::GameObject::Create("A1", root)->AddComponent<MgrA>();
    EXPECT_EQ(StonBase::getFromDic<MgrA>(), a1);  // registry built with a1 in it
    // Placed outside the root and added after the registry was built, so only a scene search can
    // find it.
    pf::GameObject* a2go = pf::GameObject::Create("A2");
    MgrA* a2 = a2go->AddComponent<MgrA>();

    const std::string a1Destroyed = H("destroyed", a1);  // a1 is freed below
    pf::Object::DestroyImmediate(a1->gameObject());
    EXPECT_EQ(g_log.back(), a1Destroyed);
    // The destroyed manager must leave the registry, or a later lookup would return a freed
    // object.
    EXPECT_EQ(StonBase::s_stonsDic.count(std::type_index(typeid(MgrA))), 0u);

    // Found by the active-component search; it was never the singleton, so initedSton runs now.
    g_log.clear();
    EXPECT_EQ(MgrA::ST(), a2);
    EXPECT_EQ(g_log, std::vector<std::string>{H("inited", a2)});
    // A second read must not run the hook again, as the unchanged log size shows.
    EXPECT_EQ(MgrA::ST(), a2);
    EXPECT_EQ(g_log.size(), 1u);

    // An inactive instance under the root is found by the root search.
    pf::GameObject* hidden = pf::GameObject::Create("Hidden", root);
    hidden->SetActive(false);
    MgrA* a3 = hidden->AddComponent<MgrA>();
    // Now only the inactive instance is left, which a search for active components does not see.
    pf::Object::DestroyImmediate(a2go);
    EXPECT_EQ(MgrA::ST(), a3);
    EXPECT_EQ(g_log.back(), H("inited", a3));

    pf::Object::DestroyImmediate(hidden);
    // With no instance left the result is null, not a pointer to the last one destroyed.
    EXPECT_EQ(MgrA::ST(), nullptr);
    EXPECT_FALSE(MgrA::IsExistSton());
}

TEST_F(StonTest, DeferredDestroyCountsAsGoneAfterTheFrame) {
    MgrA* a = pf::GameObject::Create("A")->AddComponent<MgrA>();
    // Unlike DestroyImmediate, this only marks the object, so the singleton has to stay valid for
    // the rest of the frame.
    pf::Object::Destroy(a->gameObject());
    EXPECT_EQ(MgrA::ST(), a);  // still alive until the frame ends
    Frames(1);
    EXPECT_EQ(MgrA::ST(), nullptr);
}

TEST_F(StonTest, RegistryKeepsTheLaterOfTwoInDepthFirstOrder) {
    pf::GameObject* root = pf::GameObject::Create("Root");
    root->SetTag(StonBase::ROOT_TAG);
    pf::GameObject* x = pf::GameObject::Create("X", root);
    // Y is created before Deep, so the order of creation and the order of the tree walk lead to
    // different results.
    pf::GameObject* y = pf::GameObject::Create("Y", root);
    // Created first, but last in depth-first order: Root, X, X/Deep, Y.
    MgrB* onY = y->AddComponent<MgrB>();
    MgrB* deep = pf::GameObject::Create("Deep", x)->AddComponent<MgrB>();
    (void)deep;
    // The registry holds one entry per type. The walk enters Deep first and then overwrites it
    // with the manager on Y.
    EXPECT_EQ(StonBase::getFromDic<MgrB>(), onY);
    EXPECT_TRUE(StonBase::s_makedDic);
    EXPECT_EQ(StonBase::getFromDic<MgrA>(), nullptr);

    // Built once per run: a manager added later is not registered.
    pf::GameObject::Create("Late", root)->AddComponent<MgrA>();
    EXPECT_EQ(StonBase::getFromDic<MgrA>(), nullptr);
    EXPECT_NE(MgrA::ST(), nullptr);  // found by the later lookup steps instead
}

TEST_F(StonTest, MissingRootLeavesRegistryUnbuiltAndRetries) {
    EXPECT_EQ(StonBase::getFromDic<MgrA>(), nullptr);
    // The built flag must stay false without a root. Otherwise one early read would leave the
    // registry empty for the whole run.
    EXPECT_FALSE(StonBase::s_makedDic);

    pf::GameObject* root = pf::GameObject::Create("Root");
    root->SetTag(StonBase::ROOT_TAG);
    pf::GameObject* off = pf::GameObject::Create("Off", root);
    off->SetActive(false);
    MgrA* a = off->AddComponent<MgrA>();
    EXPECT_EQ(StonBase::getFromDic<MgrA>(), a);  // inactive ones are registered too
    EXPECT_TRUE(StonBase::s_makedDic);
}

TEST_F(StonTest, DeleteFromDicOnlyDropsTheEntryItHolds) {
    pf::GameObject* root = pf::GameObject::Create("Root");
    root->SetTag(StonBase::ROOT_TAG);
    MgrA* registered = pf::GameObject::Create("A1", root)->AddComponent<MgrA>();
    // Has the same type, and so the same registry key, as the registered one, but lies outside the
    // root.
    MgrA* other = pf::GameObject::Create("A2")->AddComponent<MgrA>();
    StonBase::makeStonDic();
    // Removal compares the instance and not just the type, so a duplicate that goes away cannot
    // unregister the real one.
    StonBase::deleteFromStonDic(other);
    EXPECT_EQ(StonBase::getFromDic<MgrA>(), registered);
    StonBase::deleteFromStonDic(registered);
    EXPECT_EQ(StonBase::getFromDic<MgrA>(), nullptr);
}
