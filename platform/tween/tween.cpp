/*
 * Runs tweens from one shared pool of reusable records. A creation function takes a slot and
 * returns a handle of slot and generation; Update then steps each live, playing record through
 * delay, cycles, value write and callbacks. Killing only marks a record dead, and Sweep recycles
 * it once no walk or callback scope is open. User callbacks may therefore create, kill or complete
 * tweens in mid-walk. The pool has no locking, so its users must stay on one thread.
 */
#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace pf::tw {

// Records sit in fixed blocks so their addresses never move: a callback may create tweens (and
// grow the pool) while the walk holds a reference to the record that called it.
namespace {

// Value writes an interpolated value at each step. Call writes nothing and uses its duration as
// the waiting time.
enum class Kind : std::uint8_t { Value, Call };

// State of one tween. Acquire resets all of it except generation, so a new field needs a default
// that suits a fresh tween.
struct Record {
    // Timing, touched every frame.
    float duration = 0.f;
    float elapsed = 0.f;  // within the current cycle
    float delayLeft = 0.f;
    int loops = 1;  // -1 endless
    int completedLoops = 0;
    // Starts at 1 because a handle with generation 0 refers to nothing.
    std::uint32_t generation = 1;
    bool live = false;
    bool playing = false;
    bool started = false;
    // Set when the last cycle is done. With autoKill off the record stays live in this state, and
    // Play and Complete leave it alone.
    bool finished = false;
    bool independent = false;
    bool autoKill = true;
    bool yoyo = false;
    bool hasLink = false;
    Kind kind = Kind::Value;
    Ease ease = Ease::OutQuad;
    EaseShape shape;
    Vec4 from{0.f};
    Vec4 to{0.f};
    int linkId = 0;
    // Bookkeeping.
    TweenId id;
    // Only compared with a key, never dereferenced here.
    const void* target = nullptr;
    detail::Reader read;
    detail::Writer write;
    EaseFunction customEase;
    Callback call;
    Callback onComplete, onStepComplete, onUpdate, onKill;
};

// Past this many finished cycles in one step the rest of the step's time is dropped, so a tiny
// duration with endless loops cannot stall a frame.
constexpr int kMaxCyclesPerStep = 1024;

void DefaultSink(bool isError, const char* message) {
    std::fprintf(stderr, "[tween] %s: %s\n", isError ? "error" : "warning", message);
}

// A slot is an index counted across all blocks, and it sits either in freeSlots or in active.
struct Pool {
    Settings settings;
    std::vector<std::unique_ptr<Record[]>> blocks;
    std::vector<std::uint32_t> blockStart;  // first slot of each block
    std::uint32_t total = 0;
    std::vector<std::uint32_t> freeSlots;
    std::vector<std::uint32_t> active;  // live and just-killed slots, in creation order
    int busy = 0;                       // depth of walks over `active`
    bool updating = false;
    bool needsSweep = false;
    bool initialised = false;
    AliveCheck alive = nullptr;
    LogSink sink = DefaultSink;
    // Negative means no sample yet, so Smooth takes the first frame time as it is.
    float smoothScaled = -1.f, smoothUnscaled = -1.f;
};

// Built on first use, so tweens can be made during static initialisation of other files.
Pool& P() {
    static Pool pool;
    return pool;
}

void Log(bool isError, const char* message) {
    Pool& p = P();
    if (p.sink && (isError || !p.settings.logErrorsOnly)) p.sink(isError, message);
}

// Needs slot < total. With block starts 0, 16 and 32, slot 20 is entry 4 of the second block.
Record& At(std::uint32_t slot) {
    Pool& p = P();
    // Blocks double, so there are few of them; a short scan from the back finds the block.
    std::size_t b = p.blockStart.size() - 1;
    while (p.blockStart[b] > slot) --b;
    return p.blocks[b][slot - p.blockStart[b]];
}

void Grow(std::uint32_t extra) {
    Pool& p = P();
    extra = std::max<std::uint32_t>(extra, 16);
    p.blocks.push_back(std::make_unique<Record[]>(extra));
    p.blockStart.push_back(p.total);
    // Free slots are handed out from the back: push the new ones high to low so the lowest
    // comes first and creation order roughly follows slot order.
    p.freeSlots.reserve(p.total + extra);
    for (std::uint32_t i = extra; i-- > 0;) p.freeSlots.push_back(p.total + i);
    p.total += extra;
    // Makes room for every slot. This may move the array while a walk runs, which is why walks
    // that call user code use indexes, not iterators.
    p.active.reserve(p.total);
}

void EnsureInit() {
    Pool& p = P();
    if (p.initialised) return;
    p.initialised = true;
    // Grows only by what is lacking: 16 slots and a capacity of 200 add 184. A smaller capacity
    // never shrinks the pool.
    if (p.total < static_cast<std::uint32_t>(std::max(p.settings.tweenCapacity, 1)))
        Grow(static_cast<std::uint32_t>(std::max(p.settings.tweenCapacity, 1)) - p.total);
}

void Sweep();

// Keeps the pool from sweeping while any walk over `active` is running; the outermost scope
// sweeps on exit, during unwinding too.
struct BusyScope {
    BusyScope() { ++P().busy; }
    ~BusyScope() {
        // Sweep raises busy itself, so a scope that closes inside a released capture's destructor
        // cannot start a second sweep.
        if (--P().busy == 0 && P().needsSweep) Sweep();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

void Release(Record& r) {
    r.read = nullptr;
    r.write = nullptr;
    r.customEase = nullptr;
    r.call = nullptr;
    r.onComplete = r.onStepComplete = r.onUpdate = r.onKill = nullptr;
    r.id = {};
    r.target = nullptr;
    // Handles from the slot's earlier use stop matching here. The wrap skips 0, the value of an
    // empty handle.
    if (++r.generation == 0) r.generation = 1;
}

void Sweep() {
    Pool& p = P();
    // Releasing callbacks destroys their captures, which may call back in: stay busy meanwhile.
    ++p.busy;
    // Cleared before the loop, so a kill made by a capture's destructor sets it again and leads to
    // another sweep.
    p.needsSweep = false;
    std::size_t keep = 0;
    // Compacts in place: keep never passes i, so order is preserved. The size is read again on
    // each pass because a destructor may add tweens.
    for (std::size_t i = 0; i < p.active.size(); ++i) {
        const std::uint32_t slot = p.active[i];
        Record& r = At(slot);
        if (r.live) {
            p.active[keep++] = slot;
        } else {
            Release(r);
            // Freed only after Release, so a destructor that creates a tween cannot be given the
            // slot still being cleared.
            p.freeSlots.push_back(slot);
        }
    }
    p.active.resize(keep);
    --p.busy;
}

bool LinkDead(const Record& r) {
    // Without an alive check, linked objects count as living.
    return r.hasLink && P().alive && !P().alive(r.linkId);
}

// The callbacks stay in place because one of them may be the code now running; Sweep destroys them
// later.
void MarkDead(Record& r) {
    r.live = false;
    r.playing = false;
    P().needsSweep = true;
}

void KillRecord(Record& r, bool runOnKill) {
    if (!r.live) return;
    // Marked dead before onKill runs, so a kill from inside it finds nothing live and onKill
    // cannot run twice. Callers hold a BusyScope so the function is not destroyed while it runs.
    MarkDead(r);
    if (runOnKill && r.onKill) r.onKill();
}

float Progress(const Record& r, float t) {
    if (r.ease == Ease::Custom && r.customEase) return r.customEase(std::clamp(t, 0.f, 1.f));
    return Evaluate(r.ease, t, r.shape);
}

// Writes the value at normalised time t of cycle `cycle` (odd yoyo cycles run backwards).
void Apply(Record& r, float t, int cycle) {
    if (r.kind != Kind::Value || !r.write) return;
    // A yoyo tween of 2 loops ends on cycle 1 at t = 1, which becomes 0 here, so it finishes back
    // at from.
    const bool backwards = r.yoyo && (cycle % 2 == 1);
    const float e = Progress(r, backwards ? 1.f - t : t);
    // The progress is not clamped, so curves that overshoot pass beyond from or to.
    r.write(r.from + (r.to - r.from) * e);
}

void Start(Record& r) {
    r.started = true;
    // Read when the delay is over, not at creation, so the tween sets out from the value the
    // target has by then.
    if (r.kind == Kind::Value && r.read) r.from = r.read();
}

int TotalCycles(const Record& r) {
    // A loop count of 0 is treated as 1.
    return r.loops < 0 ? -1 : std::max(r.loops, 1);
}

// After the last cycle: the call of a delayed call, OnComplete, then auto-kill.
void Finish(Record& r) {
    // Set before the callbacks, so a Complete() from inside them returns at once instead of
    // finishing twice.
    r.finished = true;
    r.playing = false;
    if (r.kind == Kind::Call && r.call && r.live) r.call();
    if (r.onComplete && r.live) r.onComplete();
    // Read after the callbacks, so OnComplete can still change it through SetAutoKill.
    if (r.autoKill) KillRecord(r, true);
}

void Step(Record& r, float dt) {
    // Time beyond the delay goes into the first cycle: with 0.1 left and dt 0.25, the tween starts
    // with 0.15.
    if (r.delayLeft > 0.f) {
        r.delayLeft -= dt;
        if (r.delayLeft > 0.f) return;
        dt = -r.delayLeft;
        r.delayLeft = 0.f;
    }
    if (!r.started) Start(r);
    r.elapsed += dt;

    bool last = false;
    int cycles = 0;
    // One step may finish several cycles: duration 1, elapsed 2.5 and 5 loops leave 2 completed
    // and 0.5 elapsed. The ends of the cycles in between are not written, but OnStepComplete runs
    // for each.
    while (r.duration <= 0.f || r.elapsed >= r.duration) {
        r.elapsed = r.duration <= 0.f ? 0.f : r.elapsed - r.duration;
        ++r.completedLoops;
        const int total = TotalCycles(r);
        // Uses >= because SetLoops may lower the count below the cycles already done.
        if (total >= 0 && r.completedLoops >= total) {
            last = true;
            break;
        }
        if (r.onStepComplete) r.onStepComplete();
        if (!r.live || !r.playing) return;  // killed, completed or paused from the callback
        // A zero duration would never leave this loop by time, so it does one cycle per step: 3
        // loops take three updates.
        if (r.duration <= 0.f || ++cycles >= kMaxCyclesPerStep) {
            r.elapsed = 0.f;
            break;
        }
    }

    if (last) {
        // Uses t = 1 rather than elapsed, so the end value is exact. The counter has already moved
        // on, hence the - 1.
        Apply(r, 1.f, r.completedLoops - 1);
    } else {
        Apply(r, r.duration > 0.f ? r.elapsed / r.duration : 0.f, r.completedLoops);
    }
    if (r.onUpdate && r.live) r.onUpdate();
    if (!last || !r.live) return;
    if (r.onStepComplete) r.onStepComplete();
    // OnUpdate or OnStepComplete may have called Complete(); with autoKill off the record is still
    // live, and OnComplete would run again without the finished test.
    if (r.live && !r.finished) Finish(r);
}

void Guarded(Record& r, void (*fn)(Record&, float), float dt) {
    // With safeMode off, exceptions leave through Update, whose scope objects restore the pool's
    // flags.
    if (!P().settings.safeMode) {
        fn(r, dt);
        return;
    }
    try {
        fn(r, dt);
    } catch (...) {
        Log(true, "a tween callback threw; the tween was killed");
        // onKill is left out, so no further user code runs for a tween that has just thrown.
        KillRecord(r, false);
    }
}

void CompleteRecord(Record& r) {
    if (!r.live || r.finished) return;
    // The writer may refer to the dead object, so nothing is written and no callback runs.
    if (LinkDead(r)) {
        KillRecord(r, false);
        return;
    }
    // A tween still in its delay has not read its start value yet, and a yoyo may have to end on
    // it.
    if (!r.started) Start(r);
    r.delayLeft = 0.f;
    const int total = TotalCycles(r);
    if (total < 0) {
        Apply(r, 1.f, 0);  // endless: stop at the forward end
        ++r.completedLoops;
    } else {
        // Jumps straight to the end of the last cycle; OnStepComplete and OnUpdate are not called
        // for the skipped part.
        Apply(r, 1.f, total - 1);
        r.completedLoops = total;
    }
    Finish(r);
}

bool MatchesKey(const Record& r, const TweenId& key) {
    // An empty key matches nothing; otherwise it could select the tweens that have no id.
    if (!r.live || key.empty()) return false;
    if (r.id == key) return true;
    // A pointer key also finds tweens by target, even if their id is something else.
    return key.kind() == TweenId::Kind::Pointer && r.target == key.pointer();
}

// Runs fn on each live record matching key; records created meanwhile are not visited.
template <class Fn>
int ForEachMatch(const TweenId& key, Fn fn) {
    EnsureInit();
    BusyScope busy;
    Pool& p = P();
    int count = 0;
    // Fixed before fn runs. No sweep can happen while busy is held, so these indexes stay valid
    // while callbacks append.
    const std::size_t n = p.active.size();
    for (std::size_t i = 0; i < n; ++i) {
        Record& r = At(p.active[i]);
        if (!MatchesKey(r, key)) continue;
        fn(r);
        // Counts matches, including those fn leaves unchanged, such as a paused tween that is
        // paused again.
        ++count;
    }
    return count;
}

std::uint32_t Acquire() {
    EnsureInit();
    Pool& p = P();
    if (p.freeSlots.empty()) {
        const std::uint32_t before = p.total;
        // Adds as many slots as there are, so the pool doubles.
        Grow(p.total);
        char msg[96];
        std::snprintf(msg, sizeof msg, "tween pool full at %u; grown to %u", before, p.total);
        Log(false, msg);
    }
    const std::uint32_t slot = p.freeSlots.back();
    p.freeSlots.pop_back();
    Record& r = At(slot);
    // Carried over the reset; starting again at 1 would let an old handle match the new tween.
    const std::uint32_t generation = r.generation;
    r = Record{};
    r.generation = generation;
    r.live = true;
    r.playing = p.settings.autoPlay;
    r.autoKill = p.settings.autoKill;
    // A tween created during Update lies beyond the count that walk has fixed, so it takes its
    // first step in the next Update.
    p.active.push_back(slot);
    return slot;
}

// Durations and delays: NaN and negatives count as 0; an infinite one simply never ends.
float NonNegative(float seconds) {
    // std::max(NaN, 0.f) would return NaN, so it is tested first.
    return std::isnan(seconds) ? 0.f : std::max(seconds, 0.f);
}

float Smooth(float& state, float dt) {
    // Moves halfway to the new sample: 0.016 followed by 0.032 gives 0.024.
    state = state < 0.f ? dt : state + (dt - state) * 0.5f;
    return state;
}

}  // namespace

// Gives the implementation access to a handle's slot without exposing it in the header.
struct Access {
    static Record* Resolve(const Tween& t) {
        Pool& p = P();
        // After Shutdown total is 0, so this also stops At from searching an empty block list.
        if (t.generation_ == 0 || t.slot_ >= p.total) return nullptr;
        Record& r = At(t.slot_);
        // live fails from the moment of the kill, generation once the slot has been recycled.
        return (r.live && r.generation == t.generation_) ? &r : nullptr;
    }
    static Tween Make(std::uint32_t slot, std::uint32_t generation) {
        Tween t;
        t.slot_ = slot;
        t.generation_ = generation;
        return t;
    }
};

// ---------------------------------------------------------------------------------------------
// Settings and frame update

void Init(const Settings& settings) {
    Pool& p = P();
    p.settings = settings;
    // Makes EnsureInit apply the new capacity. Tweens that already exist keep running, with the
    // autoKill they were given at creation.
    p.initialised = false;
    EnsureInit();
    p.smoothScaled = p.smoothUnscaled = -1.f;
}

const Settings& CurrentSettings() {
    return P().settings;
}

void Update(float scaledDt, float unscaledDt) {
    EnsureInit();
    Pool& p = P();
    // An Update called from a tween callback does nothing, so no tween is stepped twice in a
    // frame.
    if (p.updating) return;
    scaledDt = std::isfinite(scaledDt) ? std::max(scaledDt, 0.f) : 0.f;
    unscaledDt = std::isfinite(unscaledDt) ? std::max(unscaledDt, 0.f) : 0.f;
    if (p.settings.smoothDeltaTime) {
        scaledDt = Smooth(p.smoothScaled, scaledDt);
        unscaledDt = Smooth(p.smoothUnscaled, unscaledDt);
    }

    struct UpdatingFlag {
        UpdatingFlag() { P().updating = true; }
        ~UpdatingFlag() { P().updating = false; }
    } flag;
    // Declared after flag and so destroyed first: the sweep runs while updating is still true, and
    // a destructor that calls Update has no effect.
    BusyScope busy;
    const std::size_t n = p.active.size();
    for (std::size_t i = 0; i < n; ++i) {
        Record& r = At(p.active[i]);
        if (!r.live || !r.playing) continue;
        // Checked right before the step, so a dead object's writer is not called. Paused tweens
        // are skipped above and keep their record until played or killed.
        if (LinkDead(r)) {
            KillRecord(r, false);
            continue;
        }
        Guarded(r, Step, r.independent ? unscaledDt : scaledDt);
    }
}

void Shutdown() {
    Pool& p = P();
    ++p.busy;
    // OnKill is not called here; Sweep then destroys the callbacks and their captures.
    for (std::uint32_t slot : p.active) MarkDead(At(slot));
    --p.busy;
    Sweep();
    // Settings go back to their defaults, and the next tween created sets up a pool again.
    Pool fresh;
    fresh.alive = p.alive;  // installed by the scene layer once; survives a reset of the tweens
    fresh.sink = p.sink;
    p = std::move(fresh);
}

int ActiveCount() {
    int n = 0;
    // active also holds killed slots awaiting a sweep, so its size would be too high.
    for (std::uint32_t slot : P().active) n += At(slot).live ? 1 : 0;
    return n;
}

int Capacity() {
    return static_cast<int>(P().total);
}

void SetLogSink(LogSink sink) {
    P().sink = sink;
}
void SetAliveCheck(AliveCheck check) {
    P().alive = check;
}

// ---------------------------------------------------------------------------------------------
// Creation

namespace detail {

Tween CreateValue(Reader read, Writer write, const Vec4& from, const Vec4& to, float duration) {
    const std::uint32_t slot = Acquire();
    Record& r = At(slot);
    r.kind = Kind::Value;
    r.read = std::move(read);
    r.write = std::move(write);
    // Only a fallback: Start overwrites it when there is a reader. Nothing is written at creation.
    r.from = from;
    r.to = to;
    r.duration = NonNegative(duration);
    return Access::Make(slot, r.generation);
}

Tween CreateCall(float delay, Callback call, bool independentOfTimeScale) {
    const std::uint32_t slot = Acquire();
    Record& r = At(slot);
    r.kind = Kind::Call;
    r.call = std::move(call);
    // The delay is stored as the length of a cycle, and Finish makes the call. With more loops the
    // call still comes once, after the last cycle.
    r.duration = NonNegative(delay);
    r.independent = independentOfTimeScale;
    r.ease = Ease::Linear;
    return Access::Make(slot, r.generation);
}

}  // namespace detail

Tween DelayedCall(float delay, Callback call, bool independentOfTimeScale) {
    return detail::CreateCall(delay, std::move(call), independentOfTimeScale);
}

// ---------------------------------------------------------------------------------------------
// Tween handle

Tween& Tween::SetId(TweenId id) {
    // On a handle whose tween is gone, the setters change nothing and still return the handle, so
    // chains keep working.
    if (Record* r = Access::Resolve(*this)) r->id = id;
    return *this;
}
Tween& Tween::SetTarget(const void* target) {
    if (Record* r = Access::Resolve(*this)) r->target = target;
    return *this;
}
Tween& Tween::SetEase(Ease ease, const EaseShape& shape) {
    if (Record* r = Access::Resolve(*this)) {
        r->ease = ease;
        r->shape = shape;
    }
    return *this;
}
Tween& Tween::SetEase(EaseFunction curve) {
    if (Record* r = Access::Resolve(*this)) {
        r->customEase = std::move(curve);
        // An empty function selects Linear.
        r->ease = r->customEase ? Ease::Custom : Ease::Linear;
    }
    return *this;
}
Tween& Tween::SetUpdate(bool independentOfTimeScale) {
    if (Record* r = Access::Resolve(*this)) r->independent = independentOfTimeScale;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    // Has no effect once the first step has begun; until then a new delay replaces the old one.
    if (Record* r = Access::Resolve(*this); r && !r->started) r->delayLeft = NonNegative(seconds);
    return *this;
}
Tween& Tween::SetLoops(int count, LoopType type) {
    if (Record* r = Access::Resolve(*this)) {
        r->loops = count < 0 ? -1 : count;
        r->yoyo = type == LoopType::Yoyo;
    }
    return *this;
}
Tween& Tween::SetAutoKill(bool autoKill) {
    if (Record* r = Access::Resolve(*this)) r->autoKill = autoKill;
    return *this;
}
Tween& Tween::SetLinkedObject(int instanceId) {
    if (Record* r = Access::Resolve(*this)) {
        // A flag of its own, so any id, 0 included, can be linked.
        r->hasLink = true;
        r->linkId = instanceId;
    }
    return *this;
}
Tween& Tween::OnComplete(Callback cb) {
    // Holds one callback per event; a second call replaces the first.
    if (Record* r = Access::Resolve(*this)) r->onComplete = std::move(cb);
    return *this;
}
Tween& Tween::OnStepComplete(Callback cb) {
    if (Record* r = Access::Resolve(*this)) r->onStepComplete = std::move(cb);
    return *this;
}
Tween& Tween::OnUpdate(Callback cb) {
    if (Record* r = Access::Resolve(*this)) r->onUpdate = std::move(cb);
    return *this;
}
Tween& Tween::OnKill(Callback cb) {
    if (Record* r = Access::Resolve(*this)) r->onKill = std::move(cb);
    return *this;
}

bool Tween::IsActive() const {
    // Stays true for a finished tween with autoKill off until it is killed.
    return Access::Resolve(*this) != nullptr;
}
bool Tween::IsPlaying() const {
    const Record* r = Access::Resolve(*this);
    return r && r->playing;
}
int Tween::CompletedLoops() const {
    const Record* r = Access::Resolve(*this);
    return r ? r->completedLoops : 0;
}

void Tween::Pause() {
    if (Record* r = Access::Resolve(*this)) r->playing = false;
}
void Tween::Play() {
    if (Record* r = Access::Resolve(*this); r && !r->finished) r->playing = true;
}
void Tween::Complete() {
    if (Record* r = Access::Resolve(*this)) {
        // Keeps the record and its callbacks from being recycled until CompleteRecord has
        // returned.
        BusyScope busy;
        CompleteRecord(*r);
    }
}
void Tween::Kill(bool complete) {
    if (Record* r = Access::Resolve(*this)) {
        BusyScope busy;
        if (complete) CompleteRecord(*r);
        // Does nothing if completing already killed the tween, so OnKill runs once. It is skipped
        // when the linked object is dead.
        KillRecord(*r, !LinkDead(*r));
    }
}

// ---------------------------------------------------------------------------------------------
// Global operations

int Kill(TweenId idOrTarget, bool complete) {
    return ForEachMatch(idOrTarget, [complete](Record& r) {
        if (complete) CompleteRecord(r);
        KillRecord(r, !LinkDead(r));
    });
}

int Complete(TweenId idOrTarget) {
    return ForEachMatch(idOrTarget, [](Record& r) { CompleteRecord(r); });
}

int Pause(TweenId idOrTarget) {
    return ForEachMatch(idOrTarget, [](Record& r) { r.playing = false; });
}

int Play(TweenId idOrTarget) {
    return ForEachMatch(idOrTarget, [](Record& r) {
        if (!r.finished) r.playing = true;
    });
}

bool IsTweening(TweenId idOrTarget) {
    if (idOrTarget.empty()) return false;
    // Paused and finished tweens count too, as long as they are live.
    for (std::uint32_t slot : P().active)
        if (MatchesKey(At(slot), idOrTarget)) return true;
    return false;
}

int KillAll(bool complete) {
    EnsureInit();
    BusyScope busy;
    Pool& p = P();
    int count = 0;
    // Tweens created by the OnComplete or OnKill callbacks lie beyond this count and survive.
    const std::size_t n = p.active.size();
    for (std::size_t i = 0; i < n; ++i) {
        Record& r = At(p.active[i]);
        if (!r.live) continue;
        if (complete) CompleteRecord(r);
        KillRecord(r, !LinkDead(r));
        ++count;
    }
    return count;
}

}  // namespace pf::tw
