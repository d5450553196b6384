#pragma once
// Resumable tasks: C++20 coroutines run by the frame loop.
//
//   pf::Task Blink(Image* img) {
//       while (true) { img->Toggle(); co_await pf::WaitSeconds{0.5f}; }
//   }
//   component->StartTask(Blink(img));
//
// A Task is lazy: nothing runs until Component::StartTask, which runs it at once up to its first
// co_await. From then on it is resumed only in the tasks phase of the frame loop (after Update,
// before the tween hook), at most once per frame, and never in the frame it suspended in:
//   WaitFrame{}          next frame
//   WaitFrames{n}        n frames later (n <= 1 is the next frame)
//   WaitSeconds{s}       game time (Time::time) advanced by s: stands still while timeScale is 0
//   WaitRealSeconds{s}   real time (Time::realtimeSinceStartup) advanced by s
//   WaitUntil{pred}      first frame at which pred() is true; WaitWhile{pred} the opposite
// `co_await OtherTask()` runs a sub-task inline and continues when it finishes.
//
// Ownership: a running task belongs to the component that started it and is destroyed (its frame
// and locals freed, never resumed again) when that component is destroyed, its game object is
// deactivated, or StopTask/StopAllTasks is called. Disabling the component does not stop it.
// An exception escaping a task ends that task quietly.
// Threading: main thread only.
#include <functional>
#include <utility>
#include "platform/base/coroutine.h"

namespace pf {

namespace detail {
// What the innermost suspended coroutine of a running task waits for.
struct TaskWait {
    enum class Kind { None, Frames, GameTime, RealTime, Until, While };
    Kind kind = Kind::None;
    int frame = 0;     // frame count when the wait began
    int frames = 1;    // for Frames
    double until = 0;  // for GameTime / RealTime
    std::function<bool()> pred;
};

struct TaskRunner {
    std::coroutine_handle<> leaf;  // the coroutine to resume next
    TaskWait wait;
    bool done = false;
};

void BeginWait(TaskRunner* runner, TaskWait wait);
}  // namespace detail

class Task {
public:
    struct promise_type {
        detail::TaskRunner* runner = nullptr;
        std::coroutine_handle<> continuation;

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() noexcept {}
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    Task(Task&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Task& operator=(Task&& o) noexcept;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task();

    bool valid() const { return static_cast<bool>(_h); }
    bool done() const { return !_h || _h.done(); }
    // Hands the coroutine over (to the scheduler); the Task is empty afterwards.
    Handle Release() { return std::exchange(_h, {}); }

    // Awaiting a task runs it as a sub-task of the awaiting one.
    struct SubTaskAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() noexcept {}
    };
    SubTaskAwaiter operator co_await() && noexcept { return {_h}; }
    SubTaskAwaiter operator co_await() & noexcept { return {_h}; }

private:
    explicit Task(Handle h) : _h(h) {}
    Handle _h;
};

namespace detail {
// Awaiter base: suspends the task and records what it waits for.
struct WaitAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};
}  // namespace detail

struct WaitFrame : detail::WaitAwaiter {
    void await_suspend(Task::Handle h) const;
};
struct WaitFrames : detail::WaitAwaiter {
    int frames = 1;
    explicit WaitFrames(int n) : frames(n) {}
    void await_suspend(Task::Handle h) const;
};
struct WaitSeconds : detail::WaitAwaiter {
    float seconds = 0;
    explicit WaitSeconds(float s) : seconds(s) {}
    void await_suspend(Task::Handle h) const;
};
struct WaitRealSeconds : detail::WaitAwaiter {
    float seconds = 0;
    explicit WaitRealSeconds(float s) : seconds(s) {}
    void await_suspend(Task::Handle h) const;
};
struct WaitUntil : detail::WaitAwaiter {
    std::function<bool()> pred;
    explicit WaitUntil(std::function<bool()> p) : pred(std::move(p)) {}
    void await_suspend(Task::Handle h) const;
};
struct WaitWhile : detail::WaitAwaiter {
    std::function<bool()> pred;
    explicit WaitWhile(std::function<bool()> p) : pred(std::move(p)) {}
    void await_suspend(Task::Handle h) const;
};

// Id of a started task; 0 means none (the task could not start or finished at once).
using TaskId = int;

}  // namespace pf
