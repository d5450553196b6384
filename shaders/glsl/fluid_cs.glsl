// The solver program "FluidCS", 256 threads a group, one thread per particle, over particles
// kept in grid-cell order. The model (equation of state, drag, walls, touches, sound value,
// colour) is the CPU kernels' (shaders/cpu/fluid_cs.cpp), written here one particle at a time:
// the CPU sums neighbours eight lanes at once and adds the lanes up at the end, so sums agree
// to rounding, not bit for bit.
//   DensityCS             density and pressure of every particle (and its record's preDensity)
//   ForceCS               pressure and viscosity forces, plus the push of the fluid a wall hides
//   IntegrateCS           motion, walls, touches and the sound value
//   IntegrateWithColorCS  the same, and the particle's roll and matcap colour
@include compute_ptcl.glsl
@include compute_sample.glsl

uniform vec4 _SimSpaceSzHalf;
uniform vec4 _SimAreaMaxHalf;
uniform vec4 _Gravity;
uniform vec4 _GridStartPos;
uniform vec4 _MatcapTexShift[7];
uniform vec4 _ReflectionAdd[7];
uniform vec4 _ReflectionTint[7];
uniform vec4 _DensityColor[7];
uniform int _PtclCnt;
uniform float _TimeDelta;
uniform float _PtclEffectR;
uniform float _PressureStiffness;
uniform float _RestDensity;
uniform float _Viscosity;
uniform float _DensityCoef;
uniform float _GradPressureCoef;
uniform float _LapViscosityCoef;
uniform float _WallStiffness;
uniform float _RotSpeed;
uniform int _TchCnt;
uniform int _GridDimX;
uniform int _GridDimY;
uniform float _CellRevW;
uniform float _ExtraDrag;
uniform float _MaxSpeed;

const int MAX_MAT_CNT = 7;
const float DRAG = 1.0;  // per second, on every particle besides the pair viscosity
const float MAX_EXTRA_DRAG = 100.0;
const float TOUCH_ACCEL = 30.0;
// fluid/sph_model.h: the stiffness scale of the equation of state and the speed cap.
const float PRESSURE_SCALE = 1.0;
const float MAX_SPEED = 25.0;
const float SPEED_COURANT = 0.5;
const float MAX_FLOW = 500.0;
const float MAX_TOUCH_POWER = 100.0;
const float MAX_TOUCH_RAD = 50.0;
const float MAX_DT = 0.05;
const float WALL_MARGIN = 0.3;
const float WALL_SKIN = 0.6;
const float WALL_DRAG = 10.0;
const float WALL_NORMAL_DRAG = 40.0;
const float ROLL_STEPS = 4.0;
const int MAX_TOUCHES = 256;
// Slow particles get up to CALM_DRAG more drag per second: half of it at CALM_SPEED.
const float CALM_DRAG = 6.0;
const float CALM_SPEED = 0.4;
// A drag's trail: consecutive records of equal power and radius, no further apart than
// STROKE_LINK times the radius, are one stroke; along it the fluid is carried towards the finger
// at CARRY_ACCEL per unit of power until it moves at CARRY_SPEED; each record counts in proportion
// to its spacing (STROKE_STEP times the radius is a full record).
const float STROKE_LINK = 0.15;
const float STROKE_STEP = 0.3 / 2.9;
const float CARRY_ACCEL = 300.0;
const float CARRY_SPEED = 12.0;
// Caps on the frame's impulses are set for the 60 Hz sub-step and grow in proportion when the
// sub-step is shorter, so they cut the same pushes at every rate.
const float REF_SUB_STEP = 0.005;
float PerSubStepCap(float cap, float dt) { return dt > 0.0 && dt < REF_SUB_STEP ? cap * (REF_SUB_STEP / dt) : cap; }

float Finite(float v, float fallback) { return IsFinite(v) ? v : fallback; }
vec2 Finite2(vec4 v) { return vec2(Finite(v.x, 0.0), Finite(v.y, 0.0)); }
// The comparisons the CPU's min, max and abs make, NaN included.
float MinC(float a, float b) { return b < a ? b : a; }
float MaxC(float a, float b) { return a < b ? b : a; }
float AbsC(float a) { return a >= 0.0 ? a : -a; }

// Constants of one dispatch, made safe to use without further checks.
struct Step {
    float h, h2, dt;
    float densityCoef, gradCoef, lapCoef;
    float pressureK, restRev;
    float viscosity, drag;
    float maxSpeed;
    float wallK, wallDamp;
    vec2 box, limit, flow, gridStart;
    int dimX, dimY;
    float cellRev;
};

Step MakeStep() {
    Step s;
    s.h = clamp(Finite(_PtclEffectR, 0.6), 0.01, 100.0);
    s.h2 = s.h * s.h;
    s.dt = clamp(Finite(_TimeDelta, 0.0), 0.0, MAX_DT);
    s.densityCoef = max(Finite(_DensityCoef, 0.0), 0.0);
    s.gradCoef = Finite(_GradPressureCoef, 0.0);
    s.lapCoef = max(Finite(_LapViscosityCoef, 0.0), 0.0);
    s.pressureK = clamp(PRESSURE_SCALE * Finite(_PressureStiffness, 0.0), 0.0, 1.0e6);
    s.restRev = 1.0 / max(Finite(_RestDensity, 1.0), 1.0e-3);
    s.viscosity = clamp(Finite(_Viscosity, 0.0), 0.0, 1.0e4);
    s.drag = DRAG + clamp(Finite(_ExtraDrag, 0.0), 0.0, MAX_EXTRA_DRAG);
    s.maxSpeed = s.dt > 0.0 ? min(MAX_SPEED, SPEED_COURANT * s.h / s.dt) : MAX_SPEED;
    float capSpeed = Finite(_MaxSpeed, 0.0);
    if (capSpeed > 0.0) s.maxSpeed = min(s.maxSpeed, capSpeed);
    // A spring stiffer than 1/dt^2 would overshoot; its damping is half the critical rate.
    float kMax = s.dt > 0.0 ? 1.0 / (s.dt * s.dt) : 1.0e8;
    s.wallK = clamp(Finite(_WallStiffness, 0.0), 0.0, kMax);
    s.wallDamp = sqrt(s.wallK);
    vec2 maxHalf = max(Finite2(_SimAreaMaxHalf), vec2(0.02));
    s.box = clamp(Finite2(_SimSpaceSzHalf), vec2(0.01), maxHalf);
    s.limit = max(min(s.box + WALL_MARGIN, maxHalf - 0.01), vec2(0.01));
    s.flow = Finite2(_Gravity);
    float flowLen = length(s.flow);
    float flowCap = PerSubStepCap(MAX_FLOW, s.dt);
    if (flowLen > flowCap) s.flow *= flowCap / flowLen;
    s.gridStart = Finite2(_GridStartPos);
    s.dimX = SafeDim(_GridDimX);
    s.dimY = SafeDim(_GridDimY);
    s.cellRev = Finite(_CellRevW, 0.0);
    return s;
}

uint PtclLimit() { return uint(max(_PtclCnt, 0)); }

#if defined(KERNEL_DensityCS) || defined(KERNEL_ForceCS)
// The three row ranges of the cell a position falls in, clipped to the particles that exist.
layout(std430, binding = 0) readonly buffer _BufAroundPtclRange { uint around[]; };

void Neighbourhood(vec2 pos, Step s, uint n, out uvec2 rows[3]) {
    int cy = CellCoord(pos.y, s.gridStart.y, s.cellRev, s.dimY);
    int cx = CellCoord(pos.x, s.gridStart.x, s.cellRev, s.dimX);
    uint cell = uint(cy * s.dimX + cx);
    bool known = cell < uint(around.length()) / 6u;
    for (int r = 0; r < 3; ++r) {
        uint first = known ? min(around[cell * 6u + uint(r) * 2u], n) : 0u;
        uint end = known ? min(around[cell * 6u + uint(r) * 2u + 1u], n) : 0u;
        rows[r] = uvec2(first, max(first, end));
    }
}
#endif

#ifdef KERNEL_DensityCS
layout(std430, binding = 1) buffer _BufPtclRW { uint ptcl[]; };
layout(std430, binding = 2) writeonly buffer _BufDensityRW { float density[]; };
layout(std430, binding = 3) writeonly buffer _BufPressureRW { float pressure[]; };

void main() {
    uint i = gl_GlobalInvocationID.x;
    uint n = min(min(PtclLimit(), PTCL_COUNT(ptcl)), min(uint(density.length()), uint(pressure.length())));
    if (i >= n) return;
    Step s = MakeStep();
    vec2 pos = PTCL_VEC2(ptcl, i, W_POS);
    uvec2 rows[3];
    Neighbourhood(pos, s, n, rows);
    float sum = 0.0;
    for (int r = 0; r < 3; ++r) {
        for (uint j = rows[r].x; j < rows[r].y; ++j) {
            vec2 d = pos - PTCL_VEC2(ptcl, j, W_POS);
            float w = s.h2 - (d.x * d.x + d.y * d.y);
            if (w > 0.0) sum += w * w * w;
        }
    }
    if (!(sum > 0.0)) sum = s.h2 * s.h2 * s.h2;  // at least itself, even if the grid missed it
    float rho = max(s.densityCoef * sum, 1.0e-6);
    float q = rho * s.restRev, q2 = q * q;
    float prs = min(s.pressureK * rho * (1.0 + q2 * q2), 1.0e9);
    density[i] = rho;
    pressure[i] = IsFinite(prs) ? prs : 0.0;
    PTCL_SET_FLOAT(ptcl, i, W_DENSITY, rho);
}
#endif

#ifdef KERNEL_ForceCS
layout(std430, binding = 1) readonly buffer _BufPtcl { uint ptcl[]; };
layout(std430, binding = 2) readonly buffer _BufDensity { float density[]; };
layout(std430, binding = 3) readonly buffer _BufPressure { float pressure[]; };
layout(std430, binding = 4) writeonly buffer _BufForceRW { vec2 force[]; };

// The push of the fluid a wall hides: the spiky gradient summed over the half plane beyond the
// wall at distance d, B(d) = 10 / (pi h^5) * integral over y of (h - sqrt(d^2 + y^2))^3, as a
// table of 33 steps over 0..h that the group's first threads fill.
const int WALL_STEPS = 32;
shared float s_wallTable[WALL_STEPS + 1];

void FillWallTable(float h) {
    int k = int(gl_LocalInvocationIndex);
    if (k <= WALL_STEPS) {
        float norm = 10.0 / (3.14159265 * h * h * h * h * h);
        float d = h * float(k) / float(WALL_STEPS);
        float yMax = sqrt(max(h * h - d * d, 0.0));
        float sum = 0.0;  // midpoint rule over 0 .. yMax, doubled for both sides
        const int QUAD = 24;
        for (int q = 0; q < QUAD; ++q) {
            float y = yMax * (float(q) + 0.5) / float(QUAD);
            float w = h - sqrt(d * d + y * y);
            sum += w * w * w;
        }
        s_wallTable[k] = 2.0 * norm * sum * yMax / float(QUAD);
    }
}

float WallPush(float d, float h) {  // d: distance inside the wall (negative past it)
    if (d >= h) return 0.0;
    float t = max(d, 0.0) * (float(WALL_STEPS) / h);
    int k = min(int(t), WALL_STEPS - 1);
    return s_wallTable[k] + (s_wallTable[k + 1] - s_wallTable[k]) * (t - float(k));
}

void main() {
    Step s = MakeStep();
    FillWallTable(s.h);
    memoryBarrierShared();
    barrier();
    uint i = gl_GlobalInvocationID.x;
    uint n = min(min(PtclLimit(), PTCL_COUNT(ptcl)),
                 min(min(uint(density.length()), uint(pressure.length())), uint(force.length())));
    if (i >= n) return;
    float viscCoef = s.viscosity * s.lapCoef;
    vec2 pos = PTCL_VEC2(ptcl, i, W_POS), vel = PTCL_VEC2(ptcl, i, W_VEL);
    float prsI = pressure[i];
    uvec2 rows[3];
    Neighbourhood(pos, s, n, rows);
    vec2 sumP = vec2(0.0);  // pressure: sum (p_i + p_j)/rho_j (h-r)^2 d/r
    vec2 sumV = vec2(0.0);  // viscosity: sum (v_j - v_i)/rho_j (h-r)
    float sumW = 0.0;       // viscosity weight: sum (h-r)/rho_j
    for (int r = 0; r < 3; ++r) {
        for (uint j = rows[r].x; j < rows[r].y; ++j) {
            vec2 d = pos - PTCL_VEC2(ptcl, j, W_POS);
            float r2 = d.x * d.x + d.y * d.y;
            // Itself (and an exact overlap) has r2 == 0 and no direction: excluded.
            if (!(r2 < s.h2 && r2 > 1.0e-12)) continue;
            float dist = sqrt(r2);
            float hr = s.h - dist;
            float rhoJ = density[j];
            float rr = 1.0 / (rhoJ > 1.0e-6 ? rhoJ : 1.0e-6);
            float prs = (prsI * rr + pressure[j] * rr) * hr * hr / dist;
            sumP += prs * d;
            float vw = rr * hr;
            sumV += (PTCL_VEC2(ptcl, j, W_VEL) - vel) * vw;
            sumW += vw;
        }
    }
    float rhoI = max(density[i], 1.0e-6);
    vec2 f = -0.5 * s.gradCoef * sumP;
    vec2 fv = viscCoef * sumV;
    // Explicit viscosity overshoots once dt * rate passes 1; limit the rate so it only relaxes.
    float rate = s.dt * viscCoef * sumW / rhoI;
    if (rate > 0.5) fv *= 0.5 / rate;
    f += fv;
    f.x += prsI * (WallPush(s.box.x + pos.x, s.h) - WallPush(s.box.x - pos.x, s.h));
    f.y += prsI * (WallPush(s.box.y + pos.y, s.h) - WallPush(s.box.y - pos.y, s.h));
    force[i] = IsFinite(f.x) && IsFinite(f.y) ? f : vec2(0.0);
}
#endif

#if defined(KERNEL_IntegrateCS) || defined(KERNEL_IntegrateWithColorCS)
layout(std430, binding = 0) readonly buffer _BufPtcl { uint src[]; };
layout(std430, binding = 1) readonly buffer _BufDensity { float density[]; };
layout(std430, binding = 2) readonly buffer _BufForce { vec2 force[]; };
layout(std430, binding = 3) writeonly buffer _BufPtclRW { uint dst[]; };
layout(std430, binding = 4) readonly buffer _BufTch { float tch[]; };  // records of 5 floats
layout(std430, binding = 5) writeonly buffer _BufForCPU_RW { float sound[]; };

// Each touch record pushes the particles within its radius straight away from its centre, with
// an acceleration of power * TOUCH_ACCEL falling linearly to 0 at the radius; records of a stroke
// also carry the fluid along it. Damaged records are skipped, strength and radius capped.
struct TouchRec {
    vec2 pos;
    float power, rad, radSq;
};
TouchRec ReadTouch(int t) {
    return TouchRec(vec2(tch[t * 5], tch[t * 5 + 1]), tch[t * 5 + 2], tch[t * 5 + 3], tch[t * 5 + 4]);
}
// Sets spacing whenever the two records match in power and radius, as the CPU kernel does.
bool SameStroke(TouchRec a, TouchRec b, inout float spacing) {
    if (a.power != b.power || a.rad != b.rad) return false;
    spacing = length(a.pos - b.pos);
    return spacing > 1.0e-6 && spacing <= a.rad * STROKE_LINK;
}

vec2 TouchAccel(vec2 x, vec2 v, float dt, out bool touched) {
    vec2 a = vec2(0.0);
    touched = false;
    int cnt = min(min(_TchCnt, MAX_TOUCHES), tch.length() / 5);
    float powerCap = PerSubStepCap(MAX_TOUCH_POWER, dt);
    for (int t = 0; t < cnt; ++t) {
        TouchRec r = ReadTouch(t);
        if (!IsFinite(r.pos.x) || !IsFinite(r.pos.y) || !IsFinite(r.power) || !IsFinite(r.rad)) continue;
        float rad = min(r.rad, MAX_TOUCH_RAD);
        if (rad <= 1.0e-4) continue;
        float radSq = min(IsFinite(r.radSq) ? r.radSq : 0.0, rad * rad);
        vec2 d = x - r.pos;
        float d2 = d.x * d.x + d.y * d.y;
        if (d2 >= radSq || d2 < 1.0e-12) continue;
        // The stroke this record belongs to: the record after it lies further back on the path.
        float spacing = 0.0;
        vec2 dir = vec2(0.0);
        if (t + 1 < cnt && SameStroke(r, ReadTouch(t + 1), spacing))
            dir = (r.pos - ReadTouch(t + 1).pos) / spacing;
        else if (t > 0 && SameStroke(ReadTouch(t - 1), r, spacing))
            dir = (ReadTouch(t - 1).pos - r.pos) / spacing;
        float weight = spacing > 0.0 ? min(spacing / (STROKE_STEP * rad), 1.0) : 1.0;
        float power = clamp(r.power, -powerCap, powerCap);
        float accel = power * TOUCH_ACCEL * weight;
        float carry = spacing > 0.0 ? power * CARRY_ACCEL * weight : 0.0;
        float dist = sqrt(d2);
        float fall = 1.0 - dist * (1.0 / rad);
        // Carried along the stroke, less and less as the particle catches up with the carry speed.
        float along = v.x * dir.x + v.y * dir.y;
        float lag = MinC(MaxC(1.0 - along * (1.0 / CARRY_SPEED), 0.0), 2.0);
        a += d * (accel * fall / dist) + (carry * fall * lag) * dir;
        touched = true;
    }
    return a;
}

// The acceleration of the spring beyond a wall on one axis; the damping rate while the particle
// moves outwards.
float WallAccel(float x, float v, float box, Step s, out float dampRate) {
    bool above = x > box, below = !above && x < -box;
    dampRate = (above && v > 0.0) || (below && v < 0.0) ? s.wallDamp : 0.0;
    return above ? -s.wallK * (x - box) : (below ? s.wallK * (-box - x) : 0.0);
}

vec4 QuatMul(vec4 a, vec4 b) {
    return vec4(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

// The particle rolls over the screen like a ball: about the in-plane axis perpendicular to its
// motion, by an angle proportional to the distance it travelled (at most 1 radian a frame).
vec4 Roll(vec4 q, vec2 v, float rollPerSpeed) {
    float speed2 = v.x * v.x + v.y * v.y;
    if (speed2 > 1.0e-10) {
        float speed = sqrt(speed2);
        float half_ = MinC(speed * rollPerSpeed, 1.0) * 0.5, h2 = half_ * half_;
        float sn = half_ * (1.0 - h2 * (1.0 / 6.0 - h2 * (1.0 / 120.0 - h2 * (1.0 / 5040.0))));
        float cs = 1.0 - h2 * (0.5 - h2 * (1.0 / 24.0 - h2 * (1.0 / 720.0)));
        float k = sn / speed;
        q = QuatMul(vec4(-v.y * k, v.x * k, 0.0, cs), q);
    }
    float len2 = dot(q, q);
    if (!(len2 > 1.0e-12 && len2 < 1.0e12)) return vec4(0.0, 0.0, 0.0, 1.0);
    return q * (1.0 / sqrt(len2));
}

#ifdef KERNEL_IntegrateWithColorCS
uniform sampler2D _MatcapTex;

vec4 FiniteV(vec4 v) { return vec4(Finite(v.x, 0.0), Finite(v.y, 0.0), Finite(v.z, 0.0), Finite(v.w, 0.0)); }

// The facing direction of the particle (its local +z) picks the matcap spot; the texel is tinted,
// lifted and coloured by density as its material says.
vec4 Colour(vec4 q, int mat, float dens01) {
    vec4 shift = _MatcapTexShift[mat];
    float halfScale = 0.5 * Finite(shift.z, 1.0);
    vec2 n = vec2(2.0 * (q.x * q.z + q.w * q.y), 2.0 * (q.y * q.z - q.w * q.x));
    vec2 uv = n * halfScale + 0.5 + vec2(Finite(shift.x, 0.0), Finite(shift.y, 0.0));
    vec4 texel = SampleBilinear(_MatcapTex, uv);
    vec4 c = texel * FiniteV(_ReflectionTint[mat]) + FiniteV(_ReflectionAdd[mat]) + FiniteV(_DensityColor[mat]) * dens01;
    return clamp(c, vec4(0.0), vec4(64.0, 64.0, 64.0, 1.0));
}
#endif

void main() {
    uint i = gl_GlobalInvocationID.x;
    uint n = min(min(PtclLimit(), PTCL_COUNT(src)),
                 min(min(uint(density.length()), uint(force.length())), PTCL_COUNT(dst)));
    if (i >= n) return;
    Step s = MakeStep();
    vec2 x0 = PTCL_VEC2(src, i, W_POS), v0 = PTCL_VEC2(src, i, W_VEL);
    float rho = density[i];
    rho = MaxC(IsFinite(rho) ? rho : 1.0, 1.0e-6);
    bool touched;
    vec2 a = force[i] / rho + s.flow + TouchAccel(x0, v0, s.dt, touched);
    float dampX, dampY;
    a.x += WallAccel(x0.x, v0.x, s.box.x, s, dampX);
    a.y += WallAccel(x0.y, v0.y, s.box.y, s, dampY);

    // The layer along the walls has few neighbours and little viscosity; extra drag there keeps
    // it from ringing after the bulk has settled.
    float depthX = MinC(MaxC((AbsC(x0.x) - (s.box.x - WALL_SKIN)) * (1.0 / WALL_SKIN), 0.0), 1.0);
    float depthY = MinC(MaxC((AbsC(x0.y) - (s.box.y - WALL_SKIN)) * (1.0 / WALL_SKIN), 0.0), 1.0);
    float skin = MaxC(depthX, depthY);
    // Slow motion is damped harder than fast: what is left of a splash settles quickly instead of
    // creeping on. A particle a finger pushes is not left alone, so a resting finger still stirs.
    float q2 = (v0.x * v0.x + v0.y * v0.y) / (CALM_SPEED * CALM_SPEED);
    float calm = touched ? 0.0 : CALM_DRAG / (1.0 + q2 * q2);
    float drag = 1.0 / (1.0 + (s.drag + calm + WALL_DRAG * skin) * s.dt);
    vec2 v = (v0 + a * s.dt) * drag;
    float normalDrag = WALL_NORMAL_DRAG * s.dt;
    v /= vec2(1.0 + normalDrag * depthX, 1.0 + normalDrag * depthY);
    v /= vec2(1.0 + dampX * s.dt, 1.0 + dampY * s.dt);
    float speed2 = v.x * v.x + v.y * v.y;
    if (speed2 > s.maxSpeed * s.maxSpeed) v *= s.maxSpeed / sqrt(speed2);
    vec2 x = x0 + v * s.dt;

    if (!(IsFinite(x.x) && IsFinite(x.y) && IsFinite(v.x) && IsFinite(v.y))) {
        x = vec2(IsFinite(x0.x) ? x0.x : 0.0, IsFinite(x0.y) ? x0.y : 0.0);
        v = vec2(0.0);
    }
    // A particle pinned at the hard limit moves back inside by a hair that depends on its id, so
    // pinned particles never sit exactly on top of each other.
    float pin = float(src[i * PTCL_WORDS + W_IDX] % 61u) * 2.0e-4;
    if (x.x > s.limit.x) { x.x = s.limit.x - pin; v.x = MinC(v.x, 0.0); }
    if (x.x < -s.limit.x) { x.x = -s.limit.x + pin; v.x = MaxC(v.x, 0.0); }
    if (x.y > s.limit.y) { x.y = s.limit.y - pin; v.y = MinC(v.y, 0.0); }
    if (x.y < -s.limit.y) { x.y = -s.limit.y + pin; v.y = MaxC(v.y, 0.0); }

    PTCL_COPY(dst, i, src, i);
    PTCL_SET_VEC2(dst, i, W_POS, x);
    PTCL_SET_VEC2(dst, i, W_VEL, v);
#ifdef KERNEL_IntegrateWithColorCS
    float rollPerSpeed = Finite(_RotSpeed, 0.0) * s.dt * ROLL_STEPS;
    vec4 q = Roll(PTCL_VEC4(src, i, W_QUAT), v, rollPerSpeed);
    int mat = clamp(int(src[i * PTCL_WORDS + W_MAT]), 0, MAX_MAT_CNT - 1);
    vec4 col = Colour(q, mat, MinC(rho * s.restRev, 1.0));
    for (uint k = 0u; k < 4u; ++k) {
        PTCL_SET_FLOAT(dst, i, W_QUAT + k, q[k]);
        PTCL_SET_FLOAT(dst, i, W_COL + k, col[k]);
    }
#endif
    if (i < uint(sound.length())) sound[i] = sqrt(v.x * v.x + v.y * v.y);
}
#endif
