// Runs the tasks components start. A task's frames are destroyed only while it is suspended:
// a stop requested from inside the task itself (it deactivates or destroys its own object) is
// carried out as soon as it next suspends.
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/scene/scene_internal.h"
#include "platform/scene/time.h"

namespace pf::detail {

namespace {
struct TaskEntry {
    TaskId id = 0;
    int ownerId = 0;
    Task::Handle root;
    std::unique_ptr<TaskRunner> runner;
    bool running = false;
    bool stop = false;
};

std::vector<std::unique_ptr<TaskEntry>> g_tasks;
TaskId g_nextTaskId = 1;
bool g_dirty = false;  // some entry is finished or stopped
int g_iterating = 0;   // RunTasks is walking the list: no removal until it is done

bool Ready(const TaskWait& w) {
    const int frame = Time::frameCount();
    if (frame <= w.frame) return false;
    switch (w.kind) {
        case TaskWait::Kind::None:
            return true;
        case TaskWait::Kind::Frames:
            return frame - w.frame >= w.frames;
        case TaskWait::Kind::GameTime:
            return Time::timeAsDouble() >= w.until;
        case TaskWait::Kind::RealTime:
            return Time::realtimeSinceStartupAsDouble() >= w.until;
        case TaskWait::Kind::Until:
            return !w.pred || w.pred();
        case TaskWait::Kind::While:
            return !w.pred || !w.pred();
    }
    return true;
}

void Resume(TaskEntry& e) {
    e.running = true;
    e.runner->wait = {};
    e.runner->leaf.resume();
    e.running = false;
    if (e.runner->done || e.stop) g_dirty = true;
}

// Frames are destroyed after the list is consistent again: their locals' destructors may call
// back into the scheduler.
void Sweep() {
    if (!g_dirty || g_iterating > 0) return;
    g_dirty = false;
    std::vector<std::unique_ptr<TaskEntry>> dead;
    auto keep = g_tasks.begin();
    for (auto it = g_tasks.begin(); it != g_tasks.end(); ++it) {
        TaskEntry& e = **it;
        if (!e.running && (e.stop || e.runner->done))
            dead.push_back(std::move(*it));
        else
            *keep++ = std::move(*it);
    }
    g_tasks.erase(keep, g_tasks.end());
    for (auto& e : dead) e->root.destroy();
}

TaskEntry* FindEntry(TaskId id) {
    for (auto& e : g_tasks)
        if (e->id == id) return e.get();
    return nullptr;
}
}  // namespace

TaskId StartTaskFor(Component* owner, Task task) {
    if (!IsAlive(owner) || !task.valid() || owner->isPendingDestroy() || SceneAccess::IsTearingDown(owner) ||
        !owner->gameObject()->activeInHierarchy())
        return 0;
    auto e = std::make_unique<TaskEntry>();
    e->id = g_nextTaskId++;
    e->ownerId = owner->GetInstanceID();
    e->root = task.Release();
    e->runner = std::make_unique<TaskRunner>();
    e->runner->leaf = e->root;
    e->root.promise().runner = e->runner.get();
    TaskEntry& ref = *e;
    g_tasks.push_back(std::move(e));
    Resume(ref);
    const bool alive = !(ref.runner->done || ref.stop);
    const TaskId id = ref.id;
    Sweep();
    return alive ? id : 0;
}

void StopTask(TaskId id) {
    if (TaskEntry* e = FindEntry(id)) {
        e->stop = true;
        g_dirty = true;
        if (!e->running) Sweep();
    }
}

void StopTasksOf(int ownerId) {
    bool any = false;
    for (auto& e : g_tasks)
        if (e->ownerId == ownerId && !e->stop) e->stop = any = true;
    if (any) {
        g_dirty = true;
        Sweep();
    }
}

bool IsTaskRunning(TaskId id) {
    const TaskEntry* e = FindEntry(id);
    return e && !e->stop && !e->runner->done;
}

// Entries started during this phase were already run up to their first wait; they are appended
// past `n` and not looked at again this frame. The list only grows during the loop (removal
// waits for Sweep), so indices stay valid.
void RunTasks() {
    ++g_iterating;
    const size_t n = g_tasks.size();
    for (size_t i = 0; i < n; ++i) {
        TaskEntry& e = *g_tasks[i];
        if (e.stop || e.runner->done || e.running) continue;
        auto* owner = dynamic_cast<Component*>(FindObjectByInstanceId(e.ownerId));
        if (!owner || owner->isPendingDestroy()) continue;
        if (!Ready(e.runner->wait)) continue;
        Resume(e);
    }
    --g_iterating;
    Sweep();
}

void ClearTasks() {
    // Destroying a frame runs destructors of its locals, which must not start tasks; take the
    // list out first so nothing sees a half-cleared one.
    auto tasks = std::move(g_tasks);
    g_tasks.clear();
    for (auto& e : tasks)
        if (!e->running) e->root.destroy();
    g_dirty = false;
}

}  // namespace pf::detail
