// IntegrateCS / IntegrateWithColorCS: _BufPtcl (R), _BufDensity (R), _BufForce (R),
// _BufPtclRW (RW), _BufTch (R), _BufForCPU_RW (RW); colour: texture _MatcapTex.
#include "shaders/cpu/fluid_kernels.h"
#include "shaders/cpu/fluid_lanes.h"
#include "shaders/cpu/integrate_lanes.h"
#include "shaders/cpu/integrate_look.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace shaders::fluid_kernels {

namespace {

using namespace integrate;

constexpr float TOUCH_ACCEL = 30.f;
constexpr float MAX_TOUCH_POWER = 100.f;  // at the 60 Hz sub-step; see PerSubStepCap
constexpr float MAX_TOUCH_RAD = 50.f;
constexpr float WALL_SKIN = 0.6f;         // depth inside the box over which the walls add drag
constexpr float WALL_DRAG = 10.f;         // extra drag per second at the wall
constexpr float WALL_NORMAL_DRAG = 40.f;  // and on the motion towards or away from that wall
constexpr float ROLL_STEPS = 4.f;         // sub-steps of a frame the colour pass stands for
// Slow particles get up to CALM_DRAG more drag per second: half of it at CALM_SPEED, a sixth at
// 1.5 times that, almost none at the speeds of a visible splash or slosh.
constexpr float CALM_DRAG = 6.f;
constexpr float CALM_SPEED = 0.4f;  // units/s

// A drag's trail: consecutive records of equal power and radius, no further apart than
// STROKE_LINK times the radius, are one stroke, listed from the finger's place back along its
// path. Along a stroke the fluid is carried forwards at CARRY_ACCEL per unit of power (falling
// off to the radius like the push) until it moves at CARRY_SPEED along the stroke. Every stroke
// record counts in proportion to its spacing (STROKE_STEP times the radius is a full record), so
// a stroke pushes as much per unit of path however many records the frame rate cut it into.
constexpr float STROKE_LINK = 0.15f;
constexpr float STROKE_STEP = 0.3f / 2.9f;  // the trail's record spacing over its radius
constexpr float CARRY_ACCEL = 300.f;
constexpr float CARRY_SPEED = 12.f;
constexpr uint32_t kMaxTouches = 256;  // records a dispatch reads at most

struct Touch {
    pf::Vec2 pos;
    float accel;  // power * TOUCH_ACCEL, times the stroke weight
    float rad, radRev, radSq;
    pf::Vec2 dir;  // along the stroke, towards the finger; (0, 0) for a record on its own
    float carry;   // power * CARRY_ACCEL times the stroke weight; 0 off a stroke
};

bool SameStroke(const PtclTchDataStruct& a, const PtclTchDataStruct& b, float& spacing) {
    if (a.power != b.power || a.rad != b.rad) return false;
    spacing = glm::length(a.pos - b.pos);
    return spacing > 1.0e-6f && spacing <= a.rad * STROKE_LINK;
}

// The sanitised records that reach the box [lo, hi] (a group's positions), in their order.
uint32_t LoadTouches(const PtclTchDataStruct* tch, uint32_t cnt, float powerCap, pf::Vec2 lo, pf::Vec2 hi,
                     Touch* out) {
    uint32_t used = 0;
    for (uint32_t t = 0; t < cnt; ++t) {
        const PtclTchDataStruct& r = tch[t];
        if (!std::isfinite(r.pos.x) || !std::isfinite(r.pos.y) || !std::isfinite(r.power) ||
            !std::isfinite(r.rad))
            continue;
        const float rad = std::min(r.rad, MAX_TOUCH_RAD);
        if (rad <= 1.0e-4f) continue;
        if (!(r.pos.x + rad >= lo.x && r.pos.x - rad <= hi.x && r.pos.y + rad >= lo.y &&
              r.pos.y - rad <= hi.y))
            continue;
        const float radSq = std::min(std::isfinite(r.radSq) ? r.radSq : 0.f, rad * rad);
        const float power = std::clamp(r.power, -powerCap, powerCap);
        // The stroke this record belongs to: the record after it lies further back on the path.
        float spacing = 0.f;
        pf::Vec2 dir(0.f);
        if (t + 1 < cnt && SameStroke(r, tch[t + 1], spacing))
            dir = (r.pos - tch[t + 1].pos) / spacing;
        else if (t > 0 && SameStroke(tch[t - 1], r, spacing))
            dir = (tch[t - 1].pos - r.pos) / spacing;
        const float weight = spacing > 0.f ? std::min(spacing / (STROKE_STEP * rad), 1.f) : 1.f;
        out[used++] = {r.pos,
                       power * TOUCH_ACCEL * weight,
                       rad,
                       1.f / rad,
                       radSq,
                       dir,
                       spacing > 0.f ? power * CARRY_ACCEL * weight : 0.f};
    }
    return used;
}

// Integration runs eight particles at a time, one per lane, with lane by lane exactly the
// arithmetic of a single particle. Lanes past the group's end repeat its last particle and are
// not stored.

// The acceleration of the spring beyond a wall on one axis; sets the damping while the particle
// moves outwards.
LANES_INLINE f32x8 WallAccel8(f32x8 x, f32x8 v, float box, const Step& s, f32x8& dampRate) {
    const f32x8 zero = {}, b = Splat(box), k = Splat(s.wallK);
    const i32x8 above = x > b, below = ~above & (x < -b);
    dampRate = ((above & (v > zero)) | (below & (v < zero))) ? Splat(s.wallDamp) : zero;
    return above ? -k * (x - b) : (below ? k * (-b - x) : zero);
}

struct IntegrateArgs {
    const PtclDataStruct* src;
    const float* density;
    const pf::Vec2* force;
    PtclDataStruct* dst;
    float* sound;
    uint32_t soundCount;
    const Step* step;
    const PtclTchDataStruct* tchIn;  // the dispatch's records, as uploaded
    uint32_t tchCnt;
    float powerCap;
    const Touch* touches;  // those that reach the group, sanitised
    uint32_t tchUsed;
    float calmDrag, calmSpeed2;
    float rollPerSpeed;
    const Materials* mats;
    const pf::CpuTexture* tex;
};

// What integration reads of eight particles and what it writes back, one particle per lane.
struct Lanes8 {
    f32x8 x, y, vx, vy;
    f32x8 rho, fx, fy;  // density and force as read
    Quat8 q;            // orientation and material: the colour variant only
    i32x8 mat;
    f32x8 speed;  // the sound value
};

// Position, velocity, density and force of eight consecutive particles, one a lane: whole vectors
// loaded and transposed.
LANES_INLINE void LoadMotion(const PtclDataStruct* r, const float* density, const pf::Vec2* force,
                             Lanes8& l) {
    LoadQuads(&r->pos.x, l.x, l.y, l.vx, l.vy);
    l.rho = Load(density);
    const f32x8 f0 = Load(&force[0].x), f1 = Load(&force[4].x);
    l.fx = __builtin_shufflevector(f0, f1, 0, 2, 4, 6, 8, 10, 12, 14);
    l.fy = __builtin_shufflevector(f0, f1, 1, 3, 5, 7, 9, 11, 13, 15);
}

// The colour variant's inputs: orientation, material and density.
LANES_INLINE void LoadLook(const PtclDataStruct* r, const float* density, Lanes8& l) {
    LoadQuads(&r->quaternion.x, l.q.x, l.q.y, l.q.z, l.q.w);
    alignas(32) int32_t mat[kLanes];
    for (int k = 0; k < kLanes; ++k) mat[k] = r[k].matIdx;
    __builtin_memcpy(&l.mat, mat, sizeof mat);
    l.rho = Load(density);
}

// A group's last few particles padded to eight by repeating its last one, so that they load the
// same way as the others.
struct Tail {
    PtclDataStruct rec[kLanes];
    alignas(32) float density[kLanes];
    pf::Vec2 force[kLanes];

    Tail(const IntegrateArgs& g, uint32_t i, uint32_t end) {
        for (uint32_t k = 0; k < uint32_t(kLanes); ++k) {
            const uint32_t at = std::min(i + k, end - 1);
            rec[k] = g.src[at];
            density[k] = g.density[at];
            force[k] = g.force[at];
        }
    }
};

// The box around the finite positions of eight lanes. A touch record whose centre lies at least
// its radius outside it on one axis reaches none of them: rounding is monotonic, so every lane's
// distance on that axis rounds to at least the radius, and its square to at least radSq (which
// is at most the radius squared). A lane with a position that is not finite ends at rest
// whatever touches it.
struct Box8 {
    float lo[2], hi[2];

    bool Misses(pf::Vec2 c, float rad) const {
        return lo[0] - c.x >= rad || c.x - hi[0] >= rad || lo[1] - c.y >= rad || c.y - hi[1] >= rad;
    }
};

LANES_INLINE Box8 BoxOf(f32x8 x, f32x8 y) {
    const i32x8 ok = IsFinite8(x) & IsFinite8(y);
    const f32x8 far = Splat(FAR_AWAY);
    Box8 b;
    b.lo[0] = Fold8(ok ? x : far, false)[0];
    b.lo[1] = Fold8(ok ? y : far, false)[0];
    b.hi[0] = Fold8(ok ? x : -far, true)[0];
    b.hi[1] = Fold8(ok ? y : -far, true)[0];
    return b;
}

// The box around the positions of the group's particles [begin, end), NaN left out as the
// records' filter has always had it.
LANES_INLINE Box8 GroupBox(const IntegrateArgs& g, uint32_t begin, uint32_t end) {
    const f32x8 far = Splat(FAR_AWAY);
    f32x8 lox = far, loy = far, hix = -far, hiy = -far;
    for (uint32_t i = begin; i < end; i += kLanes) {
        Lanes8 l;
        if (i + kLanes <= end) {
            LoadQuads(&g.src[i].pos.x, l.x, l.y, l.vx, l.vy);
        } else {
            const Tail t(g, i, end);
            LoadQuads(&t.rec[0].pos.x, l.x, l.y, l.vx, l.vy);
        }
        lox = Min8(lox, l.x);  // a NaN in the second place is passed over
        loy = Min8(loy, l.y);
        hix = Max8(hix, l.x);
        hiy = Max8(hiy, l.y);
    }
    return {{Fold8(lox, false)[0], Fold8(loy, false)[0]}, {Fold8(hix, true)[0], Fold8(hiy, true)[0]}};
}

// The touch records' push and carry; the lanes any record reached.
LANES_INLINE i32x8 ApplyTouches(const IntegrateArgs& g, const Lanes8& l, f32x8& ax, f32x8& ay) {
    const f32x8 zero = {}, one = Splat(1.f);
    i32x8 touched = {};
    if (g.tchUsed == 0) return touched;
    const Box8 box = BoxOf(l.x, l.y);
    for (uint32_t t = 0; t < g.tchUsed; ++t) {
        const Touch& tc = g.touches[t];
        if (box.Misses(tc.pos, tc.rad)) continue;
        const f32x8 dx = l.x - Splat(tc.pos.x), dy = l.y - Splat(tc.pos.y);
        const f32x8 d2 = dx * dx + dy * dy;
        const i32x8 skip = (d2 >= Splat(tc.radSq)) | (d2 < Splat(1.0e-12f));
        if (!Any8(~skip)) continue;
        const f32x8 r = Sqrt8(d2);
        const f32x8 fall = one - r * Splat(tc.radRev);
        const f32x8 c = Splat(tc.accel) * fall / r;
        // Carried along the stroke, less and less as the particle catches up with the carry speed.
        const f32x8 along = l.vx * Splat(tc.dir.x) + l.vy * Splat(tc.dir.y);
        const f32x8 lag = Min8(Max8(one - along * Splat(1.f / CARRY_SPEED), zero), Splat(2.f));
        const f32x8 carry = Splat(tc.carry) * fall * lag;
        ax = skip ? ax : ax + dx * c + carry * Splat(tc.dir.x);
        ay = skip ? ay : ay + dy * c + carry * Splat(tc.dir.y);
        touched |= ~skip;
    }
    return touched;
}

// A particle pinned at the hard limit moves back inside by a hair that depends on its id, so
// pinned particles never sit exactly on top of each other.
LANES_INLINE void PinAtLimit(const IntegrateArgs& g, uint32_t i, uint32_t end, Lanes8& l) {
    const Step& s = *g.step;
    const f32x8 zero = {}, limX = Splat(s.limit.x), limY = Splat(s.limit.y);
    if (!Any8((l.x > limX) | (l.x < -limX) | (l.y > limY) | (l.y < -limY))) return;
    u32x8 ids;
    for (int k = 0; k < kLanes; ++k) ids[k] = g.src[std::min(i + uint32_t(k), end - 1)].ptclIdx;
    const f32x8 pin = __builtin_convertvector(ids % 61u, f32x8) * Splat(2.0e-4f);
    i32x8 c = l.x > limX;
    l.x = c ? limX - pin : l.x;
    l.vx = c ? Min8(l.vx, zero) : l.vx;
    c = l.x < -limX;
    l.x = c ? -limX + pin : l.x;
    l.vx = c ? Max8(l.vx, zero) : l.vx;
    c = l.y > limY;
    l.y = c ? limY - pin : l.y;
    l.vy = c ? Min8(l.vy, zero) : l.vy;
    c = l.y < -limY;
    l.y = c ? -limY + pin : l.y;
    l.vy = c ? Max8(l.vy, zero) : l.vy;
}

// A time step of eight particles runs in two passes over a group: the new velocity (the long
// chain of divisions), then the capped velocity, the position and the sound value. Each pass is
// short enough for the processor to run several lanes of eight at once. The terms that only
// particles at a wall, at the limit, too fast or broken need are skipped where no lane needs
// them; skipped they would divide by exactly 1 or pick the value already there, so the bits are
// those of the full sequence.

LANES_INLINE f32x8 SafeDensity8(f32x8 rho) {
    return Max8(IsFinite8(rho) ? rho : Splat(1.f), Splat(1.0e-6f));
}

// l.vx, l.vy become the velocity after forces, touches, walls and drag.
LANES_INLINE void Accelerate(const IntegrateArgs& g, Lanes8& l) {
    const Step& s = *g.step;
    const f32x8 zero = {}, one = Splat(1.f), dt = Splat(s.dt);
    const f32x8 rho = SafeDensity8(l.rho);
    f32x8 ax = l.fx / rho + Splat(s.flow.x), ay = l.fy / rho + Splat(s.flow.y);
    const i32x8 touched = ApplyTouches(g, l, ax, ay);

    f32x8 dampX, dampY;
    ax += WallAccel8(l.x, l.vx, s.box.x, s, dampX);
    ay += WallAccel8(l.y, l.vy, s.box.y, s, dampY);

    // The layer along the walls has few neighbours and little viscosity; extra drag there
    // keeps it from ringing after the bulk has settled.
    const f32x8 depthX =
        Min8(Max8((Abs8(l.x) - Splat(s.box.x - WALL_SKIN)) * Splat(1.f / WALL_SKIN), zero), one);
    const f32x8 depthY =
        Min8(Max8((Abs8(l.y) - Splat(s.box.y - WALL_SKIN)) * Splat(1.f / WALL_SKIN), zero), one);
    const f32x8 skin = Max8(depthX, depthY);
    // Slow motion is damped harder than fast: splashes and sloshes keep going, while what is left
    // of them when they have nearly died out settles quickly instead of creeping on. A particle a
    // finger pushes is not left alone, so a resting finger still stirs gently.
    const f32x8 slow2 = Splat(g.calmSpeed2);
    const f32x8 q2 = (l.vx * l.vx + l.vy * l.vy) / slow2;
    const f32x8 calm = touched ? zero : Splat(g.calmDrag) / (one + q2 * q2);
    const f32x8 drag = one / (one + (Splat(s.drag) + calm + Splat(WALL_DRAG) * skin) * dt);
    f32x8 vx = (l.vx + ax * dt) * drag, vy = (l.vy + ay * dt) * drag;
    const f32x8 normalDrag = Splat(WALL_NORMAL_DRAG * s.dt);
    const f32x8 wallX = one + normalDrag * depthX, wallY = one + normalDrag * depthY;
    const f32x8 outX = one + dampX * dt, outY = one + dampY * dt;
    if (Any8(~((wallX == one) & (wallY == one) & (outX == one) & (outY == one)))) {
        vx = vx / wallX;
        vy = vy / wallY;
        vx = vx / outX;
        vy = vy / outY;
    }
    l.vx = vx;
    l.vy = vy;
}

// l.x, l.y become the new position; the velocity is capped; the sound value is set.
LANES_INLINE void Move(const IntegrateArgs& g, uint32_t i, uint32_t end, Lanes8& l) {
    const Step& s = *g.step;
    const f32x8 zero = {}, dt = Splat(s.dt);
    f32x8 vx = l.vx, vy = l.vy;
    const f32x8 speed2 = vx * vx + vy * vy;
    const i32x8 fast = speed2 > Splat(s.maxSpeed * s.maxSpeed);
    if (Any8(fast)) {
        const f32x8 cap = Splat(s.maxSpeed) / Sqrt8(speed2);
        vx = fast ? vx * cap : vx;
        vy = fast ? vy * cap : vy;
    }
    f32x8 xx = l.x + vx * dt, xy = l.y + vy * dt;

    const i32x8 bad = ~(IsFinite8(xx) & IsFinite8(xy) & IsFinite8(vx) & IsFinite8(vy));
    if (Any8(bad)) {
        xx = bad ? (IsFinite8(l.x) ? l.x : zero) : xx;
        xy = bad ? (IsFinite8(l.y) ? l.y : zero) : xy;
        vx = bad ? zero : vx;
        vy = bad ? zero : vy;
    }
    l.x = xx;
    l.y = xy;
    l.vx = vx;
    l.vy = vy;
    PinAtLimit(g, i, end, l);
    l.speed = Sqrt8(l.vx * l.vx + l.vy * l.vy);
}

// What changed of eight records at d, whose other fields are in place.
template <bool kColour>
LANES_INLINE void StoreRecords8(const IntegrateArgs& g, Lanes8& l, PtclDataStruct* d) {
    StoreQuads(&d->pos.x, l.x, l.y, l.vx, l.vy);
    if constexpr (kColour)
        StoreLook(*g.mats, *g.tex, g.rollPerSpeed, l.q, l.mat, l.vx, l.vy, l.speed,
                  Min8(SafeDensity8(l.rho) * Splat(g.step->restRev), Splat(1.f)), d);
}

// The writes of lanes [i, i + lanes): the whole record carried over, then what changed. A group's
// last few records go through a copy of eight, so every lane is written the same way.
template <bool kColour>
LANES_INLINE void StoreLanes(const IntegrateArgs& g, uint32_t i, uint32_t end, Lanes8& l) {
    PtclDataStruct* d = g.dst + i;
    const PtclDataStruct* r = g.src + i;
    if (i + kLanes <= end) {
        if (d != r) CopyRecords8(d, r);
        StoreRecords8<kColour>(g, l, d);
    } else {
        Tail t(g, i, end);
        StoreRecords8<kColour>(g, l, t.rec);
        std::memcpy(static_cast<void*>(d), t.rec, (end - i) * sizeof *d);
    }
    if (i + kLanes <= std::min(end, g.soundCount)) {
        Store(g.sound + i, l.speed);
    } else {
        for (uint32_t k = 0; i + k < std::min(end, g.soundCount); ++k) g.sound[i + k] = l.speed[k];
    }
}

// What the first pass hands the second, for one group.
struct Pass {
    alignas(32) float x[kGroup], y[kGroup], vx[kGroup], vy[kGroup];
};

// The constants are copied in first: the stores through g.dst could otherwise alias them, and
// every lane of eight would load them again.
template <bool kColour>
LANES_INLINE void IntegrateRangeOf(const IntegrateArgs& g, uint32_t begin, uint32_t end) {
    const Step s = *g.step;
    IntegrateArgs local = g;
    local.step = &s;
    Touch touches[kMaxTouches];
    local.touches = touches;
    local.tchUsed = 0;
    if (g.tchCnt > 0) {
        // Only the records that reach this group's particles matter.
        const Box8 box = GroupBox(g, begin, end);
        local.tchUsed = LoadTouches(g.tchIn, g.tchCnt, g.powerCap, {box.lo[0], box.lo[1]},
                                    {box.hi[0], box.hi[1]}, touches);
    }
    Pass pass;
    for (uint32_t i = begin; i < end; i += kLanes) {
        Lanes8 l;
        if (i + kLanes <= end) {
            LoadMotion(g.src + i, g.density + i, g.force + i, l);
        } else {
            const Tail t(g, i, end);
            LoadMotion(t.rec, t.density, t.force, l);
        }
        Accelerate(local, l);
        const uint32_t at = i - begin;
        Store(pass.x + at, l.x);
        Store(pass.y + at, l.y);
        Store(pass.vx + at, l.vx);
        Store(pass.vy + at, l.vy);
    }
    for (uint32_t i = begin; i < end; i += kLanes) {
        Lanes8 l;
        const uint32_t at = i - begin;
        l.x = Load(pass.x + at);
        l.y = Load(pass.y + at);
        l.vx = Load(pass.vx + at);
        l.vy = Load(pass.vy + at);
        Move(local, i, end, l);
        if constexpr (kColour) {
            if (i + kLanes <= end) {
                LoadLook(g.src + i, g.density + i, l);
            } else {
                const Tail t(g, i, end);
                LoadLook(t.rec, t.density, l);
            }
        }
        StoreLanes<kColour>(local, i, end, l);
    }
}
LANES_INLINE void IntegrateRangeBody(const IntegrateArgs& g, uint32_t begin, uint32_t end) {
    IntegrateRangeOf<false>(g, begin, end);
}
LANES_INLINE void IntegrateRangeWithColourBody(const IntegrateArgs& g, uint32_t begin, uint32_t end) {
    IntegrateRangeOf<true>(g, begin, end);
}
SIMD_FORMS(void, IntegrateRange, (const IntegrateArgs& g, uint32_t begin, uint32_t end), (g, begin, end))
SIMD_FORMS(void, IntegrateRangeWithColour, (const IntegrateArgs& g, uint32_t begin, uint32_t end),
           (g, begin, end))

template <bool kColour>
void IntegrateAt(const pf::CpuKernelContext& ctx, uint32_t gx, uint32_t, uint32_t) {
    const auto& p = ctx.Params<FluidParams>();
    const Step s = MakeStep(p);
    const auto* src = ctx.buffers[0].as<const PtclDataStruct>();
    const uint32_t n = std::min({uint32_t(std::max(p.ptclCnt, 0)), ctx.buffers[0].count, ctx.buffers[1].count,
                                 ctx.buffers[2].count, ctx.buffers[3].count});
    const uint32_t end = std::min(n, (gx + 1) * kGroup);
    const uint32_t begin = gx * kGroup;
    if (begin >= end) return;

    Materials mats;
    if constexpr (kColour) LoadMaterials(p, mats);
    IntegrateArgs g;
    g.src = src;
    g.density = ctx.buffers[1].as<const float>();
    g.force = ctx.buffers[2].as<const pf::Vec2>();
    g.dst = ctx.buffers[3].as<PtclDataStruct>();
    g.sound = ctx.buffers[5].as<float>();
    g.soundCount = ctx.buffers[5].count;
    g.step = &s;
    g.tchIn = ctx.buffers[4].as<const PtclTchDataStruct>();
    g.tchCnt = std::min({uint32_t(std::max(p.tchCnt, 0)), ctx.buffers[4].count, kMaxTouches});
    g.powerCap = PerSubStepCap(MAX_TOUCH_POWER, s.dt);
    g.calmDrag = CALM_DRAG;
    g.calmSpeed2 = CALM_SPEED * CALM_SPEED;
    g.rollPerSpeed = Finite(p.rotSpeed) * s.dt * ROLL_STEPS;
    g.mats = &mats;
    g.tex = ctx.textures[0];
    if constexpr (kColour)
        IntegrateRangeWithColour()(g, begin, end);
    else
        IntegrateRange()(g, begin, end);
}
}  // namespace

void Integrate(const pf::CpuKernelContext& ctx, uint32_t gx, uint32_t y, uint32_t z) {
    IntegrateAt<false>(ctx, gx, y, z);
}
void IntegrateWithColour(const pf::CpuKernelContext& ctx, uint32_t gx, uint32_t y, uint32_t z) {
    IntegrateAt<true>(ctx, gx, y, z);
}

}  // namespace shaders::fluid_kernels
