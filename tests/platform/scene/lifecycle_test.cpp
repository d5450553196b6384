// Hook order of components over their whole life, the frame order, deferred destruction and
// checked handles.
#include <set>

#include "scene_fixture.h"

using namespace scenetest;
using pf::Engine;
using pf::GameObject;
using pf::Object;

namespace {

// One action and exactly the events it should log. An empty list demands that nothing was logged.
struct Stage {
    std::function<void()> act;
    Events expect;
};

// Objects that one stage creates and later stages of the same case act on.
struct Ctx {
    GameObject* a = nullptr;
    GameObject* b = nullptr;
    GameObject* c = nullptr;
    GameObject* d = nullptr;
    Probe* p = nullptr;
};

void Step() {
    Engine::Step();
}

// Root R with children C1 (which has child G) and C2, one probe on each.
void MakeTree(Ctx& x) {
    // Objects and probes are created in depth-first order, so creation order and tree order agree
    // here: R, C1, G, C2.
    x.a = GameObject::Create("R");
    x.b = GameObject::Create("C1", x.a);
    x.c = GameObject::Create("G", x.b);
    x.d = GameObject::Create("C2", x.a);
    x.a->AddComponent<Probe>("R");
    x.b->AddComponent<Probe>("C1");
    x.c->AddComponent<Probe>("G");
    x.d->AddComponent<Probe>("C2");
}

// The stages come from a function rather than a ready list, because their actions capture the Ctx
// of the running test, which doesn't exist when the table is built.
struct LifecycleCase {
    const char* name;
    std::function<std::vector<Stage>(Ctx&)> stages;
};

const LifecycleCase kCases[] = {
    {"AddToActiveObject",
     [](Ctx& x) -> std::vector<Stage> {
         // Awake and OnEnable run inside AddComponent. Start waits for the next frame, runs before
         // the first Update, and isn't repeated in the frame after.
         return {
             {[&x] { x.p = GameObject::Create("o")->AddComponent<Probe>("A"); }, {"A.Awake", "A.OnEnable"}},
             {Step, {"A.Start", "A.Update", "A.LateUpdate"}},
             {Step, {"A.Update", "A.LateUpdate"}},
         };
     }},
    {"AddToInactiveObjectWaitsForActivation",
     [](Ctx& x) -> std::vector<Stage> {
         // On an inactive object even Awake is held back, and a frame in between changes nothing.
         // Activation then delivers Awake and OnEnable together.
         return {
             {[&x] {
                  x.a = GameObject::Create("o");
                  x.a->SetActive(false);
                  x.a->AddComponent<Probe>("A");
              },
              {}},
             {Step, {}},
             {[&x] { x.a->SetActive(true); }, {"A.Awake", "A.OnEnable"}},
             {Step, {"A.Start", "A.Update", "A.LateUpdate"}},
         };
     }},
    {"DisabledComponentAwakesButDoesNotStart",
     [](Ctx& x) -> std::vector<Stage> {
         // A component starts out enabled, so it gets OnEnable before the test can disable it.
         // Disabling it before its first frame postpones Start, and disabling it again is silent.
         // Enabling repeats OnEnable but not Awake.
         return {
             {[&x] {
                  x.p = GameObject::Create("o")->AddComponent<Probe>("A");
                  x.p->SetEnabled(false);
              },
              {"A.Awake", "A.OnEnable", "A.OnDisable"}},
             {Step, {}},
             {[&x] { x.p->SetEnabled(false); }, {}},
             {[&x] { x.p->SetEnabled(true); }, {"A.OnEnable"}},
             {Step, {"A.Start", "A.Update", "A.LateUpdate"}},
         };
     }},
    {"DeactivationIsDepthFirstParentFirst",
     [](Ctx& x) -> std::vector<Stage> {
         // C1 is switched off while R is already inactive, so no event is logged. It shows when R
         // returns: C1's own flag keeps both C1 and G quiet. The last step finishes each phase for
         // all components before the next phase begins.
         return {
             {[&x] { MakeTree(x); },
              {"R.Awake", "R.OnEnable", "C1.Awake", "C1.OnEnable", "G.Awake", "G.OnEnable", "C2.Awake",
               "C2.OnEnable"}},
             {[&x] { x.a->SetActive(false); },
              {"R.OnDisable", "C1.OnDisable", "G.OnDisable", "C2.OnDisable"}},
             {Step, {}},
             {[&x] { x.b->SetActive(false); }, {}},  // already inactive in the hierarchy
             {[&x] { x.a->SetActive(true); }, {"R.OnEnable", "C2.OnEnable"}},
             {Step, {"R.Start", "C2.Start", "R.Update", "C2.Update", "R.LateUpdate", "C2.LateUpdate"}},
         };
     }},
    {"DestroyDisablesThenDestroysParentFirstAtEndOfFrame",
     [](Ctx& x) -> std::vector<Stage> {
         // Destroy just marks the tree, so its stage logs nothing. In the following step no probe
         // gets Start or Update, and at the end all OnDisable calls come before the first
         // OnDestroy.
         return {
             {[&x] { MakeTree(x); },
              {"R.Awake", "R.OnEnable", "C1.Awake", "C1.OnEnable", "G.Awake", "G.OnEnable", "C2.Awake",
               "C2.OnEnable"}},
             {[&x] { Object::Destroy(x.a); }, {}},
             {Step,
              {"R.OnDisable", "C1.OnDisable", "G.OnDisable", "C2.OnDisable", "R.OnDestroy", "C1.OnDestroy",
               "G.OnDestroy", "C2.OnDestroy"}},
             {Step, {}},
         };
     }},
    {"NeverAwokenComponentGetsNoTeardownHooks",
     [](Ctx& x) -> std::vector<Stage> {
         // B sits on an inactive child and never got Awake, so it gets no OnDisable or OnDestroy
         // either when the tree goes.
         return {
             {[&x] {
                  x.a = GameObject::Create("o");
                  x.b = GameObject::Create("child", x.a);
                  x.b->SetActive(false);
                  x.b->AddComponent<Probe>("B");
                  x.a->AddComponent<Probe>("A");
              },
              {"A.Awake", "A.OnEnable"}},
             {[&x] { Object::DestroyImmediate(x.a); }, {"A.OnDisable", "A.OnDestroy"}},
         };
     }},
    {"DestroyingOneComponentKeepsTheObject",
     [](Ctx& x) -> std::vector<Stage> {
         // A is skipped for the whole frame in which its destruction is pending, while B starts
         // and updates as usual. A's teardown comes after B's LateUpdate, and the object carries
         // on with B.
         return {
             {[&x] {
                  x.a = GameObject::Create("o");
                  x.p = x.a->AddComponent<Probe>("A");
                  x.a->AddComponent<Probe>("B");
              },
              {"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"}},
             {[&x] { Object::Destroy(x.p); }, {}},
             {Step, {"B.Start", "B.Update", "B.LateUpdate", "A.OnDisable", "A.OnDestroy"}},
             {Step, {"B.Update", "B.LateUpdate"}},
         };
     }},
    {"UpdateRunsInCreationOrderAcrossObjects",
     [](Ctx& x) -> std::vector<Stage> {
         // A and C share an object and B was added between them. The order A, B, C shows that
         // frames follow the order of adding components, since going object by object would give
         // A, C, B.
         return {
             {[&x] {
                  x.a = GameObject::Create("1");
                  x.b = GameObject::Create("2");
                  x.a->AddComponent<Probe>("A");
                  x.b->AddComponent<Probe>("B");
                  x.a->AddComponent<Probe>("C");
                  // Awake and OnEnable aren't the subject here, so they are dropped and the stage
                  // expects nothing.
                  Log().clear();
              },
              {}},
             {Step,
              {"A.Start", "B.Start", "C.Start", "A.Update", "B.Update", "C.Update", "A.LateUpdate",
               "B.LateUpdate", "C.LateUpdate"}},
         };
     }},
};

// Lets googletest print a failing case by its name instead of dumping its bytes.
std::ostream& operator<<(std::ostream& os, const LifecycleCase& c) {
    return os << c.name;
}

class LifecycleOrder : public SceneTest, public ::testing::WithParamInterface<LifecycleCase> {};

TEST_P(LifecycleOrder, LogsMatch) {
    // Has to outlive the stages, whose lambdas hold references to it.
    Ctx ctx;
    const auto stages = GetParam().stages(ctx);
    for (size_t i = 0; i < stages.size(); ++i) {
        stages[i].act();
        // Take also empties the log, so a stage is compared with its own events and not with those
        // of earlier stages.
        EXPECT_EQ(Take(), stages[i].expect) << "stage " << i;
    }
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scene, LifecycleOrder, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

using Lifecycle = SceneTest;

TEST_F(Lifecycle, OnlyOverridersJoinTheFrameLists) {
    auto* go = GameObject::Create("o");
    go->AddComponent<Plain>("Q");
    auto* late = go->AddComponent<LateOnly>();
    Take();
    for (int i = 0; i < 3; ++i) Engine::Step();
    // Three frames log nothing but Start for the plain component, while the one that overrides
    // LateUpdate is counted in all three.
    EXPECT_EQ(Take(), (Events{"Q.Start"}));
    EXPECT_EQ(late->lates, 3);
    // Being dropped from Update must not cost a component its LateUpdate after a re-enable.
    late->SetEnabled(false);
    Engine::Step();
    late->SetEnabled(true);
    Engine::Step();
    // Three frames before, none while disabled, one after: 3 + 0 + 1.
    EXPECT_EQ(late->lates, 4);
}

TEST_F(Lifecycle, FramePhasesRunInOrder) {
    Engine::SetHook(pf::EnginePhase::PollInput, [] { Log().push_back("poll"); });
    Engine::SetHook(pf::EnginePhase::Tweens, [] { Log().push_back("tweens"); });
    Engine::SetHook(pf::EnginePhase::Render, [] { Log().push_back("render"); });
    Engine::AddHook(pf::EnginePhase::EndOfFrame, [] { Log().push_back("end"); });
    auto* go = GameObject::Create("o");
    auto* p = go->AddComponent<Probe>("A");
    p->onStart = [](Probe* self) {
        // The coroutine lambda captures nothing. Captures would live in the temporary lambda
        // object, which is gone by the time the task resumes.
        self->StartTask([]() -> pf::Task {
            for (;;) {
                co_await pf::WaitFrame{};
                Log().push_back("task");
            }
        }());
    };
    p->onLate = [](Probe* self) {
        // Requested during frame 2's LateUpdate, so the render phase still runs first. The
        // teardown follows, and the end-of-frame hook sees it already done.
        if (pf::Time::frameCount() == 2) Object::Destroy(self);
    };
    Engine::Step();
    // Discards the first frame, with its Awake and Start, so that the comparison covers a regular
    // one.
    Take();
    Engine::Step();
    EXPECT_EQ(Take(), (Events{"poll", "A.Update", "task", "tweens", "A.LateUpdate", "render", "A.OnDisable",
                              "A.OnDestroy", "end"}));
}

TEST_F(Lifecycle, PendingDestroyStaysAliveButGetsNoFrames) {
    auto* go = GameObject::Create("o");
    auto* p = go->AddComponent<Probe>("A");
    Engine::Step();
    // Called between frames, so the object stays pending until the end of the next step. It can
    // still be found and counts as alive, but gets no Start or Update in that step.
    Object::Destroy(go);
    EXPECT_TRUE(pf::IsAlive(go));
    EXPECT_TRUE(go->isPendingDestroy());
    EXPECT_EQ(GameObject::Find("o"), go);  // still there until the end of the frame
    Take();
    Engine::Step();
    EXPECT_EQ(Take(), (Events{"A.OnDisable", "A.OnDestroy"}));
    EXPECT_FALSE(pf::IsAlive(go));
    EXPECT_FALSE(pf::IsAlive(p));
    EXPECT_EQ(GameObject::Find("o"), nullptr);
}

TEST_F(Lifecycle, DestroyIsIdempotentAndIgnoresNull) {
    auto* go = GameObject::Create("o");
    go->AddComponent<Probe>("A");
    Take();
    Object::Destroy(go);
    // The second request must not lead to a second round of teardown hooks.
    Object::Destroy(go);
    Object::Destroy(nullptr);
    Object::DestroyImmediate(nullptr);
    Engine::Step();
    EXPECT_EQ(Take(), (Events{"A.OnDisable", "A.OnDestroy"}));
    Object::Destroy(go);  // dead pointer: recognised without being read
    Object::DestroyImmediate(go);
    Engine::Step();
    EXPECT_TRUE(Take().empty());
}

TEST_F(Lifecycle, HandlesAndIdsAfterDestroy) {
    auto* go = GameObject::Create("o");
    auto* p = go->AddComponent<Probe>("A");
    const int goId = go->GetInstanceID();
    pf::Handle<Probe> hp(p);
    pf::Handle<GameObject> hg(go);
    // A handle may name a base class of the component and still resolve to it.
    pf::Handle<pf::Component> hc(p);
    EXPECT_EQ(hp.Get(), p);
    EXPECT_EQ(pf::FindObjectByInstanceId(goId), go);
    EXPECT_NE(goId, p->GetInstanceID());

    Object::Destroy(go);
    // A handle follows the actual destruction and not the request, so it stays valid until the
    // step has ended.
    EXPECT_TRUE(hp);  // deferred
    Engine::Step();
    EXPECT_FALSE(hp);
    EXPECT_EQ(hp.Get(), nullptr);
    EXPECT_EQ(hg.Get(), nullptr);
    EXPECT_EQ(hc.Get(), nullptr);
    EXPECT_EQ(pf::FindObjectByInstanceId(goId), nullptr);
    EXPECT_EQ(pf::Handle<Probe>().Get(), nullptr);

    // A handle of the wrong type finds nothing.
    auto* other = GameObject::Create("x");
    EXPECT_EQ(pf::Handle<Probe>::FromId(other->GetInstanceID()).Get(), nullptr);
}

TEST_F(Lifecycle, InstanceIdsAreNeverReused) {
    std::set<int> seen;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 20; ++i) {
            auto* go = GameObject::Create("o");
            auto* p = go->AddComponent<Probe>();
            // insert reports false for an id that was seen before. Object, transform and component
            // each take one, which makes 3 * 20 * 3 = 180 different ids, and 0 must not be among
            // them.
            EXPECT_TRUE(seen.insert(go->GetInstanceID()).second);
            EXPECT_TRUE(seen.insert(go->transform()->GetInstanceID()).second);
            EXPECT_TRUE(seen.insert(p->GetInstanceID()).second);
            // Destroying at once lets memory be used again for the next object, so an id must not
            // depend on the address.
            Object::DestroyImmediate(go);
        }
        Engine::Shutdown();  // ids keep counting across runs: stale handles find nothing
        Engine::Init({.clock = clock});
    }
    EXPECT_EQ(seen.count(0), 0u);
}

TEST_F(Lifecycle, ShutdownTearsEverythingDown) {
    auto* go = GameObject::Create("o");
    go->AddComponent<Probe>("A");
    pf::Time::SetTimeScale(0.5f);
    pf::Handle<GameObject> h(go);
    Take();
    // Shutdown runs the teardown hooks itself, without a further frame, and clears the log of
    // nothing, so the events can still be read afterwards. The time scale and frame count return
    // to their defaults.
    Engine::Shutdown();
    EXPECT_EQ(Take(), (Events{"A.OnDisable", "A.OnDestroy"}));
    EXPECT_FALSE(h);
    EXPECT_TRUE(pf::RootGameObjects().empty());
    EXPECT_EQ(pf::Time::timeScale(), 1.f);
    EXPECT_EQ(pf::Time::frameCount(), 0);
    Engine::Init({.clock = clock});
}

}  // namespace
