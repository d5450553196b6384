// IntegrateCS / IntegrateWithColorCS: _BufPtcl (R), _BufDensity (R), _BufForce (R),
// _BufPtclRW (RW), _BufTch (R), _BufForCPU_RW (RW); colour: texture _MatcapTex.
#include "shaders/cpu/fluid_kernels.h"
#include "shaders/cpu/fluid_lanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace shaders::fluid_kernels {

namespace {

constexpr float TOUCH_ACCEL = 30.f;
constexpr float MAX_SPEED = 25.f;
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

typedef uint32_t u32x8 __attribute__((vector_size(32)));

LANES_INLINE i32x8 IsFinite8(f32x8 v) {
    const i32x8 bits = (i32x8)v & 0x7fffffff;
    return bits < 0x7f800000;
}
// The comparisons std::min, std::max and glm's min, max, abs and clamp make, NaN included.
LANES_INLINE f32x8 Min8(f32x8 a, f32x8 b) {
    return b < a ? b : a;
}
LANES_INLINE f32x8 Max8(f32x8 a, f32x8 b) {
    return a < b ? b : a;
}
LANES_INLINE f32x8 Abs8(f32x8 a) {
    return a >= f32x8{} ? a : -a;
}

struct Quat8 {
    f32x8 x, y, z, w;
};

LANES_INLINE Quat8 QuatMul8(const Quat8& a, const Quat8& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// The particle rolls over the screen like a ball: about the in-plane axis perpendicular to its
// motion, by an angle proportional to the distance it travelled (at most 1 radian a frame, so
// the half-angle series below stays exact to float precision).
LANES_INLINE Quat8 Roll8(Quat8 q, f32x8 vx, f32x8 vy, f32x8 speed, float rollPerSpeed) {
    const f32x8 zero = {}, one = Splat(1.f);
    const i32x8 moving = vx * vx + vy * vy > Splat(1.0e-10f);  // speed is the root of this
    const f32x8 half = Min8(speed * Splat(rollPerSpeed), one) * Splat(0.5f), h2 = half * half;
    const f32x8 sn =
        half * (one - h2 * (Splat(1.f / 6.f) - h2 * (Splat(1.f / 120.f) - h2 * Splat(1.f / 5040.f))));
    const f32x8 cs = one - h2 * (Splat(0.5f) - h2 * (Splat(1.f / 24.f) - h2 * Splat(1.f / 720.f)));
    const f32x8 k = sn / speed;
    const Quat8 turned = QuatMul8({-vy * k, vx * k, zero, cs}, q);
    q.x = moving ? turned.x : q.x;
    q.y = moving ? turned.y : q.y;
    q.z = moving ? turned.z : q.z;
    q.w = moving ? turned.w : q.w;
    const f32x8 len2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    const i32x8 ok = (len2 > Splat(1.0e-12f)) & (len2 < Splat(1.0e12f));  // false for NaN too
    const f32x8 inv = one / Sqrt8(len2);
    return {ok ? q.x * inv : zero, ok ? q.y * inv : zero, ok ? q.z * inv : zero, ok ? q.w * inv : one};
}

// Per-material values of one dispatch, sanitised once: colour terms per material, and the
// texture shift and scale as 8-entry tables (one entry per material, the last unused) that a
// lane picks from by its material index.
struct Materials {
    pf::Vec4 tint[CommonData::MAX_MAT_CNT], add[CommonData::MAX_MAT_CNT], dens[CommonData::MAX_MAT_CNT];
    alignas(32) float shiftX[kLanes], shiftY[kLanes], halfScale[kLanes];
};
static_assert(CommonData::MAX_MAT_CNT <= kLanes);

void LoadMaterials(const FluidParams& p, Materials& out) {
    auto fin = [](pf::Vec4 v) { return pf::Vec4(Finite(v.x), Finite(v.y), Finite(v.z), Finite(v.w)); };
    for (int m = 0; m < kLanes; ++m) out.shiftX[m] = out.shiftY[m] = out.halfScale[m] = 0.f;
    for (int m = 0; m < CommonData::MAX_MAT_CNT; ++m) {
        out.tint[m] = fin(p.reflectionTint[m]);
        out.add[m] = fin(p.reflectionAdd[m]);
        out.dens[m] = fin(p.densityColor[m]);
        out.shiftX[m] = Finite(p.matcapTexShift[m].x);
        out.shiftY[m] = Finite(p.matcapTexShift[m].y);
        out.halfScale[m] = 0.5f * Finite(p.matcapTexShift[m].z, 1.f);
    }
}

// Where eight particles look up the matcap, as CpuTexture::SampleBilinear addresses it (clamp
// to edge, NaN reads as 0): the texel offsets of the four corners and the blend weights.
struct TexelTaps {
    i32x8 at[4];  // float offsets of corners x0 y0, x1 y0, x0 y1, x1 y1
    f32x8 tx, ty;
};

// The facing direction of the particle (its local +z) in view space picks the matcap spot.
LANES_INLINE TexelTaps MatcapTaps(const Materials& mats, const pf::CpuTexture& tex, const Quat8& q,
                                  i32x8 mat) {
    const f32x8 zero = {}, one = Splat(1.f), two = Splat(2.f), half = Splat(0.5f);
    const f32x8 halfScale = Permute8(Load(mats.halfScale), mat);
    const f32x8 nx = two * (q.x * q.z + q.w * q.y), ny = two * (q.y * q.z - q.w * q.x);
    f32x8 u = nx * halfScale + half + Permute8(Load(mats.shiftX), mat);
    f32x8 v = ny * halfScale + half + Permute8(Load(mats.shiftY), mat);
    u = u > zero ? (u < one ? u : one) : zero;
    v = v > zero ? (v < one ? v : one) : zero;
    const f32x8 fx = u * Splat(float(tex.width)) + half, fy = v * Splat(float(tex.height)) + half;
    const i32x8 ix = __builtin_convertvector(fx, i32x8), iy = __builtin_convertvector(fy, i32x8);
    TexelTaps t;
    t.tx = fx - __builtin_convertvector(ix, f32x8);
    t.ty = fy - __builtin_convertvector(iy, f32x8);
    const i32x8 izero = {}, ione = izero + 1, w = izero + tex.width, h = izero + tex.height;
    const i32x8 x0 = ix > izero ? ix - ione : izero, x1 = ix < w ? ix : w - ione;
    const i32x8 y0 = iy > izero ? iy - ione : izero, y1 = iy < h ? iy : h - ione;
    const i32x8 row0 = y0 * w * 4, row1 = y1 * w * 4;
    t.at[0] = row0 + x0 * 4;
    t.at[1] = row0 + x1 * 4;
    t.at[2] = row1 + x0 * 4;
    t.at[3] = row1 + x1 * 4;
    return t;
}

typedef float f32x4 __attribute__((vector_size(16)));

LANES_INLINE f32x4 Load4(const float* p) {
    f32x4 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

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

LANES_INLINE void Store4(float* p, f32x4 v) {
    __builtin_memcpy(p, &v, sizeof v);
}
LANES_INLINE f32x8 Join(f32x4 lo, f32x4 hi) {
    return __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
}

// Turns four floats of each of eight records into four rows of eight lanes, and back: within each
// 128-bit half it transposes a 4 x 4 block. Rows in, records out come in pairs k, k + 4 (the
// low and high half of row k); records in go the same way. (Named vectors, not an array: an
// array of vectors stays in memory.)
LANES_INLINE void Transpose4x8(f32x8& a, f32x8& b, f32x8& c, f32x8& d) {
    const f32x8 t0 = __builtin_shufflevector(a, b, 0, 8, 1, 9, 4, 12, 5, 13);
    const f32x8 t1 = __builtin_shufflevector(a, b, 2, 10, 3, 11, 6, 14, 7, 15);
    const f32x8 t2 = __builtin_shufflevector(c, d, 0, 8, 1, 9, 4, 12, 5, 13);
    const f32x8 t3 = __builtin_shufflevector(c, d, 2, 10, 3, 11, 6, 14, 7, 15);
    a = __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
    b = __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
    c = __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
    d = __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
}

constexpr size_t kRecFloats = sizeof(PtclDataStruct) / sizeof(float);

LANES_INLINE f32x8 LoadPair(const float* p, int k) {
    return Join(Load4(p + k * kRecFloats), Load4(p + (k + 4) * kRecFloats));
}
LANES_INLINE void StorePair(float* p, int k, f32x8 v) {
    Store4(p + k * kRecFloats, __builtin_shufflevector(v, v, 0, 1, 2, 3));
    Store4(p + (k + 4) * kRecFloats, __builtin_shufflevector(v, v, 4, 5, 6, 7));
}

// Four consecutive floats of eight consecutive records (the first at p), one record a lane.
LANES_INLINE void LoadQuads(const float* p, f32x8& a, f32x8& b, f32x8& c, f32x8& d) {
    a = LoadPair(p, 0);
    b = LoadPair(p, 1);
    c = LoadPair(p, 2);
    d = LoadPair(p, 3);
    Transpose4x8(a, b, c, d);
}
LANES_INLINE void StoreQuads(float* p, f32x8 a, f32x8 b, f32x8 c, f32x8 d) {
    Transpose4x8(a, b, c, d);
    StorePair(p, 0, a);
    StorePair(p, 1, b);
    StorePair(p, 2, c);
    StorePair(p, 3, d);
}

LANES_INLINE bool Any8(i32x8 mask) {
    return Bits8(mask) != 0;
}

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

// Lane by lane: the lowest and highest of eight values (no NaN among them).
LANES_INLINE f32x8 Fold8(f32x8 v, bool highest) {
    const auto pick = [highest](f32x8 a, f32x8 b) { return highest ? Max8(a, b) : Min8(a, b); };
    v = pick(v, __builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3));
    v = pick(v, __builtin_shufflevector(v, v, 2, 3, 0, 1, 6, 7, 4, 5));
    return pick(v, __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6));
}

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
    const i32x8 fast = speed2 > Splat(MAX_SPEED * MAX_SPEED);
    if (Any8(fast)) {
        const f32x8 cap = Splat(MAX_SPEED) / Sqrt8(speed2);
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

// Eight whole records in vector moves: a fixed-size memcpy of them becomes a string move that
// costs more than the rest of the pass.
LANES_INLINE void CopyRecords8(PtclDataStruct* d, const PtclDataStruct* r) {
    constexpr int kVectors = kLanes * sizeof(PtclDataStruct) / sizeof(f32x8);
    static_assert(kVectors * sizeof(f32x8) == kLanes * sizeof(PtclDataStruct));
    auto* to = reinterpret_cast<float*>(d);  // Load and Store copy bytes: no aliasing question
    const auto* from = reinterpret_cast<const float*>(r);
#pragma GCC unroll 18
    for (int k = 0; k < kVectors; ++k) Store(to + k * kLanes, Load(from + k * kLanes));
}

// Lane k of v in the low half, lane k + 4 in the high half, each four times.
template <int K>
LANES_INLINE f32x8 PairOf(f32x8 v) {
    return __builtin_shufflevector(v, v, K, K, K, K, K + 4, K + 4, K + 4, K + 4);
}

// The colour of lanes K and K + 4, all four channels of each at once: the bilinear texel, tinted,
// lifted and coloured by density as its material says. Written with the orientation beside it
// (quaternion and finalCol are adjacent in the record).
template <int K>
LANES_INLINE void StoreLookPair(const IntegrateArgs& g, const TexelTaps& t, const int32_t mat[kLanes],
                                f32x8 dens01, f32x8 quats, PtclDataStruct* d) {
    const float* texels = g.tex->texels;
    const Materials& m = *g.mats;
    const auto corner = [&](int c) {
        return Join(Load4(texels + t.at[c][K]), Load4(texels + t.at[c][K + 4]));
    };
    const auto ofMat = [&](const pf::Vec4* v) { return Join(Load4(&v[mat[K]].x), Load4(&v[mat[K + 4]].x)); };
    const f32x8 t00 = corner(0), t01 = corner(1), t10 = corner(2), t11 = corner(3);
    const f32x8 tx = PairOf<K>(t.tx), ty = PairOf<K>(t.ty);
    const f32x8 a = t00 + (t01 - t00) * tx;
    const f32x8 b = t10 + (t11 - t10) * tx;
    const f32x8 texel = a + (b - a) * ty;
    const f32x8 c = texel * ofMat(m.tint) + ofMat(m.add) + ofMat(m.dens) * PairOf<K>(dens01);
    const f32x8 lo = {}, hi = {64.f, 64.f, 64.f, 1.f, 64.f, 64.f, 64.f, 1.f};
    const f32x8 up = c < lo ? lo : c;  // NaN cannot arise: every input is finite
    const f32x8 col = hi < up ? hi : up;
    Store(&d[K].quaternion.x, __builtin_shufflevector(quats, col, 0, 1, 2, 3, 8, 9, 10, 11));
    Store(&d[K + 4].quaternion.x, __builtin_shufflevector(quats, col, 4, 5, 6, 7, 12, 13, 14, 15));
}

// The colour variant's new orientation and colour of eight records at d.
LANES_INLINE void StoreLook(const IntegrateArgs& g, Lanes8& l, PtclDataStruct* d) {
    l.q = Roll8(l.q, l.vx, l.vy, l.speed, g.rollPerSpeed);
    const i32x8 last = i32x8{} + (CommonData::MAX_MAT_CNT - 1);
    const i32x8 mat = l.mat < i32x8{} ? i32x8{} : (last < l.mat ? last : l.mat);
    const TexelTaps taps = MatcapTaps(*g.mats, *g.tex, l.q, mat);
    const f32x8 dens01 = Min8(SafeDensity8(l.rho) * Splat(g.step->restRev), Splat(1.f));
    alignas(32) int32_t mats[kLanes];
    __builtin_memcpy(mats, &mat, sizeof mats);
    f32x8 q0 = l.q.x, q1 = l.q.y, q2 = l.q.z, q3 = l.q.w;
    Transpose4x8(q0, q1, q2, q3);  // q0 = [lane 0 | lane 4], q1 = [1 | 5], ...
    StoreLookPair<0>(g, taps, mats, dens01, q0, d);
    StoreLookPair<1>(g, taps, mats, dens01, q1, d);
    StoreLookPair<2>(g, taps, mats, dens01, q2, d);
    StoreLookPair<3>(g, taps, mats, dens01, q3, d);
}

// What changed of eight records at d, whose other fields are in place.
template <bool kColour>
LANES_INLINE void StoreRecords8(const IntegrateArgs& g, Lanes8& l, PtclDataStruct* d) {
    StoreQuads(&d->pos.x, l.x, l.y, l.vx, l.vy);
    if constexpr (kColour) StoreLook(g, l, d);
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
