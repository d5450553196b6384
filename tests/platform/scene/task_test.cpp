// Resumable tasks: when they resume, game versus real time, and when they stop.
#include "scene_fixture.h"

using namespace scenetest;
using pf::Engine;
using pf::GameObject;
using pf::Object;
using pf::Task;

namespace {

// Counts destructions, so a test can see that a stopped task's frame was freed.
struct Sentinel {
    // Points to a counter owned by the test. It has to outlive the task, because the destructor
    // writes through it when the frame is freed.
    int* count;
    explicit Sentinel(int* c) : count(c) {}
    ~Sentinel() { ++*count; }
};

// Never finishes by itself, so the log shows exactly how often it was resumed: label0 on starting,
// then one higher number per resume. The label is taken by value and so lives in the coroutine's
// frame. The sentinel lives there too, and its destructor runs when a started task's frame is
// destroyed.
Task Ticker(std::string label, int* freed) {
    Sentinel s(freed);
    for (int i = 0;; ++i) {
        Log().push_back(label + std::to_string(i));
        co_await pf::WaitFrame{};
    }
}

class Tasks : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        go = GameObject::Create("host");
        host = go->AddComponent<Probe>("H");
        // Drops H.Awake and H.OnEnable, so the first frame of a test begins its log with H.Start.
        Take();
    }
    GameObject* go = nullptr;
    Probe* host = nullptr;
    int freed = 0;
};

TEST_F(Tasks, RunsAtOnceThenOncePerFrameAfterUpdate) {
    // The body runs up to its first wait inside StartTask, so t0 is logged before the host has
    // even had its Start.
    const pf::TaskId id = host->StartTask(Ticker("t", &freed));
    EXPECT_NE(id, 0);
    EXPECT_EQ(Take(), (Events{"t0"}));
    Engine::Step();
    EXPECT_EQ(Take(), (Events{"H.Start", "H.Update", "t1", "H.LateUpdate"}));
    Engine::Step();
    EXPECT_EQ(Take(), (Events{"H.Update", "t2", "H.LateUpdate"}));
    EXPECT_TRUE(host->IsTaskRunning(id));
}

TEST_F(Tasks, TaskStartedInUpdateWaitsForTheNextFrame) {
    host->onUpdate = [this](Probe* self) {
        // The frame check starts the task once instead of in every update. u0 is logged inside
        // Update, and the resume step later in the same frame must pass the new task over, or u1
        // would already show up in frame 1.
        if (pf::Time::frameCount() == 1) self->StartTask(Ticker("u", &freed));
    };
    Engine::Step();
    EXPECT_EQ(Take(), (Events{"H.Start", "H.Update", "u0", "H.LateUpdate"}));
    Engine::Step();
    EXPECT_EQ(Take(), (Events{"H.Update", "u1", "H.LateUpdate"}));
}

// Takes a function that makes the wait, so one helper serves every kind of wait. A lambda
// coroutine reads its captures through its closure object, so the function is held by value: the
// copy in this task's frame keeps the closure alive until the inner task ends.
Task WaitThenLog(std::string label, std::function<Task()> wait) {
    co_await wait();
    Log().push_back(label + "@" + std::to_string(pf::Time::frameCount()));
}

TEST_F(Tasks, GameTimeStandsStillAtTimeScaleZeroRealTimeDoesNot) {
    // Frames are 0.1 s apart.
    pf::Time::SetTimeScale(0.f);
    host->StartTask(WaitThenLog("game", []() -> Task { co_await pf::WaitSeconds{0.25f}; }));
    host->StartTask(WaitThenLog("real", []() -> Task { co_await pf::WaitRealSeconds{0.25f}; }));
    // Real time passes 0.25 s at the third frame (0.3 s), hence "real@3". Game time stays at 0 for
    // all ten frames.
    Engine::Run(10);
    EXPECT_EQ(pf::Time::time(), 0.f);
    auto log = Take();
    EXPECT_NE(std::find(log.begin(), log.end(), "real@3"), log.end());
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](auto& s) { return s.rfind("game", 0) == 0; }), 0);
    pf::Time::SetTimeScale(1.f);
    // Three frames at scale 1 add 0.3 s of game time to the 0 reached so far, so the 0.25 s wait
    // ends in frame 10 + 3 = 13.
    Engine::Run(3);
    log = Take();
    EXPECT_NE(std::find(log.begin(), log.end(), "game@13"), log.end());
}

TEST_F(Tasks, WaitFramesAndWaitUntil) {
    bool flag = false;
    host->StartTask(WaitThenLog("frames", []() -> Task { co_await pf::WaitFrames{3}; }));
    host->StartTask(
        WaitThenLog("until", [&flag]() -> Task { co_await pf::WaitUntil{[&flag] { return flag; }}; }));
    // The flag is set in the Update of frame 5. Conditions are tested after Update, so the task
    // goes on in that same frame.
    host->onUpdate = [&flag](Probe*) {
        if (pf::Time::frameCount() == 5) flag = true;
    };
    Engine::Run(6);
    auto log = Take();
    // Removes the host's own hook entries, which begin with H, and leaves those of the tasks.
    log.erase(std::remove_if(log.begin(), log.end(), [](auto& s) { return s[0] == 'H'; }), log.end());
    EXPECT_EQ(log, (Events{"frames@3", "until@5"}));
}

TEST_F(Tasks, SubTasksRunInlineAndReturn) {
    host->StartTask([]() -> Task {
        Log().push_back("outer");
        // The inner task runs straight away, up to its own wait, in frame 0. When it ends in frame
        // 1 the outer one continues without losing a frame, which gives "inner1" and "after1"
        // together.
        co_await []() -> Task {
            Log().push_back("inner" + std::to_string(pf::Time::frameCount()));
            co_await pf::WaitFrame{};
            Log().push_back("inner" + std::to_string(pf::Time::frameCount()));
        }();
        Log().push_back("after" + std::to_string(pf::Time::frameCount()));
        co_await pf::WaitFrame{};
        Log().push_back("end" + std::to_string(pf::Time::frameCount()));
    }());
    Engine::Run(3);
    auto log = Take();
    log.erase(std::remove_if(log.begin(), log.end(), [](auto& s) { return s[0] == 'H'; }), log.end());
    EXPECT_EQ(log, (Events{"outer", "inner0", "inner1", "after1", "end2"}));
}

struct StopCase {
    const char* name;
    // Carries out the action under test. It may destroy the probe, so the probe is not used after
    // this call.
    std::function<void(Tasks&, Probe*, pf::TaskId)> stop;
    // False for the disabled component alone: its tasks keep running.
    bool stops;
};

TEST_F(Tasks, StoppingRules) {
    const StopCase cases[] = {
        {"deactivate object", [](Tasks&, Probe* p, pf::TaskId) { p->gameObject()->SetActive(false); }, true},
        {"deactivate parent",
         [](Tasks&, Probe* p, pf::TaskId) { p->transform()->parent()->gameObject()->SetActive(false); },
         true},
        {"destroy object", [](Tasks&, Probe* p, pf::TaskId) { Object::Destroy(p->gameObject()); }, true},
        {"destroy component", [](Tasks&, Probe* p, pf::TaskId) { Object::DestroyImmediate(p); }, true},
        {"stop all", [](Tasks&, Probe* p, pf::TaskId) { p->StopAllTasks(); }, true},
        {"stop one", [](Tasks&, Probe* p, pf::TaskId id) { p->StopTask(id); }, true},
        {"disable component", [](Tasks&, Probe* p, pf::TaskId) { p->SetEnabled(false); }, false},
    };
    for (const auto& tc : cases) {
        auto* parent = GameObject::Create("parent");
        auto* p = GameObject::Create("child", parent)->AddComponent<Probe>("C");
        int localFreed = 0;
        // Logs k0 here and k1 in the next step. A task that survives the stop action logs k2 in
        // the second step and k3 in the third, so k3 in the last log means it is still running.
        const pf::TaskId id = p->StartTask(Ticker("k", &localFreed));
        Engine::Step();
        tc.stop(*this, p, id);
        Engine::Step();  // a pending destroy is carried out here
        Take();
        Engine::Step();
        auto log = Take();
        const bool ticked = std::find(log.begin(), log.end(), "k3") != log.end();
        EXPECT_EQ(ticked, !tc.stops) << tc.name;
        EXPECT_EQ(localFreed, tc.stops ? 1 : 0) << tc.name << ": the task's frame is freed when it stops";
        // Ends the surviving task too, before localFreed goes out of scope. A count of exactly 1
        // shows that no frame is freed twice.
        Object::DestroyImmediate(parent);
        EXPECT_EQ(localFreed, 1) << tc.name;
    }
}

TEST_F(Tasks, ReactivationDoesNotRestartAStoppedTask) {
    host->StartTask(Ticker("r", &freed));
    go->SetActive(false);
    go->SetActive(true);
    // Discards r0 from the start; a restarted or surviving task would add new entries with r in
    // the two frames below.
    Take();
    Engine::Run(2);
    for (const auto& s : Take()) EXPECT_NE(s[0], 'r');
}

TEST_F(Tasks, TaskDeactivatingItsOwnObjectEndsAtItsNextWait) {
    // The object is passed as a parameter because parameters are copied into the coroutine's
    // frame. A capture would sit in the temporary closure, which is gone once this statement ends.
    host->StartTask([](GameObject* self) -> Task {
        co_await pf::WaitFrame{};
        self->SetActive(false);
        Log().push_back("still running until the wait");
        co_await pf::WaitFrame{};
        Log().push_back("never");
    }(go));
    Engine::Run(3);
    auto log = Take();
    EXPECT_NE(std::find(log.begin(), log.end(), "still running until the wait"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "never"), log.end());
}

TEST_F(Tasks, CannotStartOnAnInactiveObjectAndFinishedTasksReturnZero) {
    go->SetActive(false);
    Take();
    // Calling Ticker just creates the task; its body waits for StartTask to accept it. The refusal
    // therefore leaves the log empty.
    EXPECT_EQ(host->StartTask(Ticker("x", &freed)), 0);
    EXPECT_TRUE(Take().empty());  // never ran
    go->SetActive(true);
    // A task that is over before its first wait leaves nothing to stop or query, so it gets no id;
    // the empty task below is treated alike.
    EXPECT_EQ(host->StartTask([]() -> Task { co_return; }()), 0);
    EXPECT_EQ(host->StartTask(Task{}), 0);
}

TEST_F(Tasks, TaskStartedByATaskRunsAtOnceAndResumesNextFrame) {
    host->StartTask([](Probe* h, int* f) -> Task {
        co_await pf::WaitFrame{};
        // Runs in the resume step of frame 1 and logs n0 at once. The new task is not resumed
        // again in that step, so n1 belongs to frame 2.
        h->StartTask(Ticker("n", f));
    }(host, &freed));
    Engine::Run(2);
    auto log = Take();
    log.erase(std::remove_if(log.begin(), log.end(), [](auto& s) { return s[0] == 'H'; }), log.end());
    EXPECT_EQ(log, (Events{"n0", "n1"}));
}

}  // namespace
