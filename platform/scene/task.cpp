/*
 * Moves control between nested task coroutines and records what the innermost one waits for.
 * Awaiting a sub-task links the child to its parent and shares the parent's runner, so the
 * scheduler can resume runner->leaf directly however deep the nesting. Each wait type fills a
 * TaskWait and passes it through Suspend, which sets the leaf and has BeginWait stamp the current
 * frame.
 */
#include "platform/scene/task.h"

#include "platform/scene/time.h"

namespace pf {

Task& Task::operator=(Task&& o) noexcept {
    if (this != &o) {
        if (_h) _h.destroy();
        _h = std::exchange(o._h, {});
    }
    return *this;
}

Task::~Task() {
    if (_h) _h.destroy();
}

// A finished sub-task hands control back to the task that awaited it.
std::coroutine_handle<> Task::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    // With A awaiting B, the leaf goes from B back to A here and A resumes at once; only a task
    // with no continuation marks the runner done.
    promise_type& p = h.promise();
    if (p.continuation) {
        if (p.runner) p.runner->leaf = p.continuation;
        return p.continuation;
    }
    if (p.runner) p.runner->done = true;
    return std::noop_coroutine();
}

std::coroutine_handle<> Task::SubTaskAwaiter::await_suspend(Handle parent) noexcept {
    detail::TaskRunner* runner = parent.promise().runner;
    // The runner must be set before the child runs, or its waits would not be recorded.
    child.promise().runner = runner;
    child.promise().continuation = parent;
    if (runner) runner->leaf = child;
    return child;
}

namespace detail {
void BeginWait(TaskRunner* runner, TaskWait wait) {
    if (!runner) return;
    wait.frame = Time::frameCount();
    runner->wait = std::move(wait);
}
}  // namespace detail

namespace {
using Kind = detail::TaskWait::Kind;
void Suspend(Task::Handle h, detail::TaskWait w) {
    detail::TaskRunner* runner = h.promise().runner;
    if (runner) runner->leaf = h;
    detail::BeginWait(runner, std::move(w));
}
}  // namespace

void WaitFrame::await_suspend(Task::Handle h) const {
    Suspend(h, {Kind::Frames});
}

void WaitFrames::await_suspend(Task::Handle h) const {
    detail::TaskWait w{Kind::Frames};
    // Zero and negative counts become 1, the next frame.
    w.frames = frames < 1 ? 1 : frames;
    Suspend(h, std::move(w));
}

void WaitSeconds::await_suspend(Task::Handle h) const {
    detail::TaskWait w{Kind::GameTime};
    // An absolute deadline: 0.5 s asked for at 10.0 ends once game time reaches 10.5.
    w.until = Time::timeAsDouble() + seconds;
    Suspend(h, std::move(w));
}

void WaitRealSeconds::await_suspend(Task::Handle h) const {
    detail::TaskWait w{Kind::RealTime};
    w.until = Time::realtimeSinceStartupAsDouble() + seconds;
    Suspend(h, std::move(w));
}

void WaitUntil::await_suspend(Task::Handle h) const {
    detail::TaskWait w{Kind::Until};
    w.pred = pred;
    Suspend(h, std::move(w));
}

void WaitWhile::await_suspend(Task::Handle h) const {
    detail::TaskWait w{Kind::While};
    w.pred = pred;
    Suspend(h, std::move(w));
}

}  // namespace pf
