// Scene loading: single and additive, asynchronous progress with held activation, unloading and
// objects that survive loads.
#include "scene_fixture.h"

using namespace scenetest;
using pf::AsyncOperation;
using pf::Engine;
using pf::GameObject;
using pf::SceneManager;

namespace {

// Registers two small scenes whose builders log "build0" or "build1" as their last act. Since the
// Awake and OnEnable entries come before that mark, the log shows that both hooks run inside
// AddComponent.
class Scenes : public SceneTest {
protected:
    void SetUp() override {
        // The base set-up clears the log and initialises the engine, so it goes before the
        // registrations.
        SceneTest::SetUp();
        SceneManager::RegisterScene(0, "Loading", [] {
            auto* root = GameObject::Create("loading root");
            root->AddComponent<Probe>("L");
            GameObject::Create("loading child", root);
            Log().push_back("build0");
        });
        SceneManager::RegisterScene(1, "Main", [] {
            auto* root = GameObject::Create("main root");
            root->SetTag("Root");
            root->AddComponent<Probe>("M");
            Log().push_back("build1");
        });
    }
};

TEST_F(Scenes, LoadOutsideAFrameBuildsAtOnce) {
    EXPECT_TRUE(SceneManager::LoadScene(0));
    EXPECT_EQ(Take(), (Events{"L.Awake", "L.OnEnable", "build0"}));
    auto* root = GameObject::Find("loading root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->sceneIndex(), 0);
    EXPECT_EQ(GameObject::Find("loading child")->sceneIndex(), 0);
    EXPECT_EQ(SceneManager::activeSceneIndex(), 0);
    EXPECT_EQ(GameObject::Create("later")->sceneIndex(), 0);  // roots go to the active scene
    EXPECT_EQ(SceneManager::GetSceneByIndex(0).name, "Loading");
    EXPECT_TRUE(SceneManager::GetSceneByIndex(0).isLoaded);
}

TEST_F(Scenes, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    SceneManager::LoadScene(0);
    AsyncOperation* op = SceneManager::LoadSceneAsync(1, true);
    ASSERT_NE(op, nullptr);
    // Must be cleared before the second frame. With activation allowed, an asynchronous load
    // finishes in two frames: 0.45 after the first, then 0.9 and the build within the second.
    op->allowSceneActivation = false;
    bool completed = false;
    op->SetOnCompleted([&](AsyncOperation* o) { completed = o == op; });
    EXPECT_EQ(op->progress(), 0.f);
    Engine::Step();
    EXPECT_FLOAT_EQ(op->progress(), 0.45f);
    // The first of these five frames takes progress from 0.45 to 0.9; the other four show that it
    // stays there while activation is held.
    for (int i = 0; i < 5; ++i) {
        Engine::Step();
        EXPECT_FLOAT_EQ(op->progress(), 0.9f);
        EXPECT_FALSE(op->isDone());
    }
    EXPECT_FALSE(SceneManager::IsLoaded(1));
    EXPECT_EQ(GameObject::FindWithTag("Root"), nullptr);
    // Drops the entries of the held frames, so the next Take covers the activating frame alone.
    Take();

    op->allowSceneActivation = true;
    Engine::Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(op->progress(), 1.f);
    EXPECT_TRUE(completed);
    // The build runs at the end of the frame; its components start with the next frame.
    EXPECT_EQ(Take(), (Events{"L.Update", "L.LateUpdate", "M.Awake", "M.OnEnable", "build1"}));
    ASSERT_NE(GameObject::FindWithTag("Root"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Root")->sceneIndex(), 1);
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_EQ(SceneManager::activeSceneIndex(), 0);  // additive loads keep the active scene
    Engine::Step();
    // M.Start comes ahead of L.Update: outstanding starts run before the frame's updates, even
    // those of older objects.
    EXPECT_EQ(Take(), (Events{"M.Start", "L.Update", "M.Update", "L.LateUpdate", "M.LateUpdate"}));
}

TEST_F(Scenes, UnloadDestroysOnlyThatScene) {
    SceneManager::LoadScene(0);
    auto* op = SceneManager::LoadSceneAsync(1, true);
    // Two frames complete the load and the third runs M.Start, so no Start entry turns up in the
    // log checked below.
    Engine::Run(3);
    ASSERT_TRUE(op->isDone());
    Take();
    AsyncOperation* unload = SceneManager::UnloadSceneAsync(0);
    ASSERT_NE(unload, nullptr);
    EXPECT_FALSE(unload->isDone());
    // Scene 0 still gets its full Update and LateUpdate in this frame; the tear-down follows at
    // the end.
    Engine::Step();
    EXPECT_TRUE(unload->isDone());
    EXPECT_EQ(Take(),
              (Events{"L.Update", "M.Update", "L.LateUpdate", "M.LateUpdate", "L.OnDisable", "L.OnDestroy"}));
    EXPECT_EQ(GameObject::Find("loading root"), nullptr);
    EXPECT_EQ(GameObject::Find("loading child"), nullptr);
    EXPECT_NE(GameObject::Find("main root"), nullptr);
    EXPECT_FALSE(SceneManager::IsLoaded(0));
    // Scene 0 was the active one, so unloading it passes that role to the scene that is left.
    EXPECT_EQ(SceneManager::activeSceneIndex(), 1);
}

TEST_F(Scenes, SingleLoadKeepsOnlyPersistentObjects) {
    auto* keeper = GameObject::Create("DontDestroyManager");
    auto* kept = keeper->AddComponent<Probe>("K");
    auto* keptChild = GameObject::Create("kept child", keeper);
    GameObject::DontDestroyOnLoad(keptChild);  // moves the whole tree, from its root
    EXPECT_EQ(keeper->sceneIndex(), pf::kDontDestroyOnLoadScene);
    SceneManager::LoadScene(0);
    auto* loose = GameObject::Create("loose");
    Take();

    // The old scene is torn down before the new one is built, hence L.OnDestroy ahead of M.Awake.
    // K logs nothing, as the load leaves its object alone, while "loose" went to scene 0 as a root
    // and dies with it.
    SceneManager::LoadScene(1);
    EXPECT_EQ(Take(), (Events{"L.OnDisable", "L.OnDestroy", "M.Awake", "M.OnEnable", "build1"}));
    EXPECT_FALSE(pf::IsAlive(loose));
    EXPECT_TRUE(pf::IsAlive(kept));
    EXPECT_TRUE(pf::IsAlive(keptChild));
    EXPECT_FALSE(SceneManager::IsLoaded(0));
    EXPECT_EQ(SceneManager::activeSceneIndex(), 1);
    // M's probe is alive as well, so this also pins down that the search reaches the persistent
    // one first.
    EXPECT_EQ(pf::FindObjectOfType<Probe>(), kept);  // persistent objects are searched too
}

TEST_F(Scenes, LoadRequestedInsideAFrameHappensAtItsEnd) {
    SceneManager::LoadScene(0);
    auto* l = GameObject::Find("loading root")->GetComponent<Probe>();
    // The request is just noted during Update: the old root can still be found and L.LateUpdate
    // still runs before the swap.
    l->onUpdate = [](Probe*) {
        SceneManager::LoadScene(1);
        EXPECT_NE(GameObject::Find("loading root"), nullptr);
    };
    Take();
    Engine::Step();
    EXPECT_EQ(Take(), (Events{"L.Start", "L.Update", "L.LateUpdate", "L.OnDisable", "L.OnDestroy", "M.Awake",
                              "M.OnEnable", "build1"}));
}

TEST_F(Scenes, SingleModeAsyncLoadReplacesTheScenes) {
    SceneManager::LoadScene(0);
    auto* op = SceneManager::LoadSceneAsync(1, false);
    // Two frames are enough because activation is allowed unless the caller holds it back.
    Engine::Run(2);
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(SceneManager::IsLoaded(0));
    EXPECT_EQ(SceneManager::activeSceneIndex(), 1);
}

TEST_F(Scenes, RequestsThatCannotBeServedChangeNothing) {
    EXPECT_FALSE(SceneManager::LoadScene(7));
    EXPECT_EQ(SceneManager::LoadSceneAsync(7), nullptr);
    EXPECT_EQ(SceneManager::UnloadSceneAsync(0), nullptr);  // not loaded
    SceneManager::LoadScene(0);
    // An additive load would put a second copy beside the first, so it is refused. The final count
    // of 1 confirms that the refused requests left nothing behind.
    EXPECT_EQ(SceneManager::LoadSceneAsync(0, true), nullptr);  // already loaded
    EXPECT_EQ(SceneManager::GetSceneByIndex(7).index, -1);
    EXPECT_EQ(SceneManager::GetSceneAt(5), -1);
    EXPECT_EQ(SceneManager::sceneCount(), 1);
}

TEST_F(Scenes, ObjectsBeforeAnySceneAreUntitledAndGoWithTheFirstLoad) {
    auto* early = GameObject::Create("early");
    EXPECT_EQ(early->sceneIndex(), pf::kUntitledScene);
    // The load replaces what was there, including objects made before a registered scene was
    // loaded.
    SceneManager::LoadScene(0);
    EXPECT_FALSE(pf::IsAlive(early));
}

}  // namespace
