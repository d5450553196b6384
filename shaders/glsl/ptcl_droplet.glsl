// The fluid's particles, built from the vertex index alone (no meshes): each particle record of
// _BufPtcl becomes a small glossy bead, shaded per pixel.
//   drawPtcl     beads: a round bead (9 vertices a particle), or with PTCL_STAR a puffy
//                four-point star (12 vertices), alpha blended; the shapes are cut out per pixel
//   drawPtclAdd  the same shapes, added onto the scene
//   drawGlare    9 vertices a particle: a soft halo (one triangle) and a thin horizontal streak
//                (two triangles), added onto the scene, only on beads that catch the key light
//   drawWake     the shapes' corners again, drawn into the small trail target: a soft splat for
//                every bead that moves fast enough, larger and brighter the faster it goes,
//                stretched over the way it came since the last drawn frame (PtclWake fades the
//                target and adds it onto the scene)
//   drawField    the shapes' corners again, into the small liquid field (PtclSurface): every
//                bead adds a smooth bump of weight (alpha) and weight times its colour (rgb),
//                which the surface pass thresholds into one continuous liquid
// Per pixel the bead's normal (a dome over the shape) looks up the content's matcap, so its
// highlights and reflections show on every bead; the material's tint, lift and density colour
// go on top, as the colour kernel mixes them. The bead's own turn (its quaternion) tilts the
// normal a little, so highlights wander as beads roll. Edges are anti-aliased over about a
// pixel.
// Order: slots go from far beads to near ones, so near ones cover them. With PTCL_SOLVER_BUF
// the shader reads the solver's own records instead (the GL compute backend: no copy); it then
// works out each draw record itself, and the records come in the solver's grid order: the
// beads' draw then runs one instance per depth band, far bands first (_DepthBands).
// Inputs: _MotionBlurCoef (seconds of travel to smear behind each particle), _ZShift
// (x = depth spread, y = 1 - x: particles further back draw smaller and dimmer), _GlarePw
// (glare brightness), _GlareSz (glare radius in particle radii). The draw's matrix is the
// camera's camera-to-world matrix: its first two columns are the screen's right and up, so the
// shapes always face the camera. Colours are linear.
// Written in the common subset of GLSL 4.30 and GLSL ES 3.10.
@keywords PTCL_STAR PTCL_SOLVER_BUF
@pass drawPtcl blend=alpha
@pass drawPtclAdd blend=add
@pass drawGlare blend=add
@pass drawWake blend=add
@pass drawField blend=sum
@common
const int MAX_MAT = 7;
const float PI2 = 6.2831853;
uniform sampler2D _MatcapTex;  // linear colour; v = 0 is the sphere's bottom
uniform vec4 _MatcapTexShift[MAX_MAT];  // per material: xy shift, z scale of the matcap lookup
uniform vec4 _ReflectionTint[MAX_MAT];  // per material: how strongly the matcap shows
// Shapes: 0 bead, 1 star, 2 halo, 3 streak.

@vertex
// One draw-ready record a slot, in draw order (far beads first): the drawer's copy of the
// solver's particles with the per-particle work of the shape done once (PtclDrawValues).
struct PtclDraw {
    vec4 posRadiusDim;  // xy position, z radius after the depth scale (0: empty), w depth dimming
    vec4 spinVel;       // xy where the shape's x axis points, zw velocity
    vec4 col;           // the solver's colour without the matcap's share, alpha
    vec4 facingMat;     // xy where the particle's local +z points, z glint 0..1, w material index
};
#if defined(PTCL_SOLVER_BUF)
// One particle record is 18 32-bit words (72 bytes), read as floats: the record's vec4 members
// are not 16-byte aligned, so the block cannot declare them as vec4.
layout(std430, binding = 0) readonly buffer _BufPtcl {
    float _raw[];
};
const int PTCL_WORDS = 18;
const int W_POS = 2, W_VEL = 4, W_QUAT = 7, W_COL = 11, W_SIZE = 15, W_ZSHIFT = 16, W_MAT = 17;
// The share of the particles drawn: records whose scrambled identity slot is below _PtclKeep,
// the same evenly spread particles the copy puts first.
uniform int _PtclKeep;
uniform int _PtclCnt;
uniform int _DepthBands;  // instances of the bead draw: depth bands, far first
#else
// The copy's record, packed (PtclDrawRecord): a software GL reads storage words lane by lane.
struct PtclPacked {
    vec2 pos;
    float radius;
    uint look;      // dim - 0.5, glint (unorm8 each), facing x, y (snorm8 each)
    uint spin;      // snorm16 x 2
    uint vel;       // half x 2
    uint colRG;     // half x 2
    uint colBAMat;  // blue (half), alpha (unorm8), material (8 bits)
};
// It comes as vertex attributes, repeated at each corner of the shapes that draw
// (PtclGlBuffer::shapeVertices, glareVertices): a software GL fetches a vertex attribute at
// once, where it would read a storage buffer one word and one lane at a time.
layout(location = 0) in uvec4 aPtcl0;  // pos, radius, look
layout(location = 1) in uvec4 aPtcl1;  // spin, vel, colRG, colBAMat
PtclPacked CornerRecord() {
    return PtclPacked(uintBitsToFloat(aPtcl0.xy), uintBitsToFloat(aPtcl0.z), aPtcl0.w, aPtcl1.x, aPtcl1.y,
                      aPtcl1.z, aPtcl1.w);
}
float Glint(uint look) {
    return float((look >> 8) & 0xFFu) / 255.0;
}
PtclDraw Unpack(PtclPacked r) {
    PtclDraw d;
    d.posRadiusDim = vec4(r.pos, r.radius, float(r.look & 0xFFu) / 255.0 + 0.5);
    d.spinVel = vec4(unpackSnorm2x16(r.spin), unpackHalf2x16(r.vel));
    d.col = vec4(unpackHalf2x16(r.colRG), unpackHalf2x16(r.colBAMat).x, float((r.colBAMat >> 16) & 0xFFu) / 255.0);
    d.facingMat = vec4(unpackSnorm4x8(r.look).zw, Glint(r.look), float(r.colBAMat >> 24));
    return d;
}
#endif
uniform float _MotionBlurCoef;
uniform vec4 _ZShift;  // applied in the drawer's copy (radius and dimming)
uniform float _GlarePw;
uniform float _GlareSz;
const float GLARE_GAIN = 3.5;  // _GlarePw of the looks (0.02-0.05) gives a faint halo at 1
uniform vec4 _WakeParams;  // x strength of one frame's splat, y speed it starts at, z full speed, w size in radii
uniform vec4 _WakeColor;   // rgb linear colour, a how much of it replaces the bead's own hue
uniform float _WakeSmear;
uniform float _FieldSz;    // a bead's bump in the liquid field, in bead radii
uniform float _BeadScale;  // the beads' drawn size: smaller as sparkle on a liquid surface
// Above 0: only beads that catch the key light at least this much are drawn (sparkle on a
// liquid surface, twinkling as they roll); they fade in over the next 0.4 of glint.
uniform float _SparkleGlint;

// Few varyings: a software GL sets each one up for every triangle on one thread.
out vec2 vLocal;               // position inside the shape: bead radius (star tip) = 1
flat out vec4 vCol;            // rgb colour with the depth dimming, a alpha
flat out vec4 vTiltDimKind;    // xy the bead's facing (tilts its dome), z dimming, w kind + 4 * material

// A software GL sets up every triangle on one thread, so each shape uses as few triangles as
// cover it and collapses its remaining vertices (they are clipped away before set-up).
// Bead: one triangle whose inscribed circle is the unit bead (vertices 0-2 of 9).
vec2 BeadCorner(int v) {
    const vec2 tri[3] = vec2[3](vec2(0.0, 2.0), vec2(-1.7320508, -1.0), vec2(1.7320508, -1.0));
    return tri[v];
}

// Star: the square around the four points (vertices 0-5 of 12, two triangles).
vec2 StarCorner(int v) {
    const vec2 quad[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, -1.0),
                                 vec2(1.0, 1.0), vec2(-1.0, 1.0));
    return quad[v];
}

vec2 GlareCorner(int v, out int kind) {
    if (v < 3) {
        kind = 2;
        // A triangle whose incircle is the unit halo.
        float a = PI2 * 0.25 + PI2 * float(v) / 3.0;
        return vec2(cos(a), sin(a)) * 2.0;
    }
    kind = 3;
    const vec2 quad[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, -1.0),
                                 vec2(1.0, 1.0), vec2(-1.0, 1.0));
    return quad[v - 3];
}

#if defined(PTCL_SOLVER_BUF)
// (ptclIdx * 2654435761) mod count, as the copy orders records; exact for counts up to 65536.
bool Hidden(uint ptclIdx) {
    if (_PtclKeep <= 0 || _PtclKeep >= _PtclCnt || _PtclCnt > 65536) return false;
    uint c = uint(_PtclCnt), hi, lo;
    umulExtended(ptclIdx, 2654435761u, hi, lo);
    uint wrap = (0xFFFFFFFFu % c + 1u) % c;  // 2^32 mod c
    uint slot = ((hi % c) * wrap % c + lo % c) % c;
    return slot >= uint(_PtclKeep);
}

// What the copy's PtclGlBuffer::MakeDrawValues makes of a solver record. False: not drawn.
bool SolverRecord(int id, out PtclDraw d) {
    int b = id * PTCL_WORDS;
    float size = _raw[b + W_SIZE];
    d.posRadiusDim = vec4(0.0);
    d.spinVel = vec4(1.0, 0.0, 0.0, 0.0);
    d.col = vec4(0.0);
    d.facingMat = vec4(0.0);
    if (!(size > 0.0) || Hidden(floatBitsToUint(_raw[b]))) return false;
    float depth = clamp(_raw[b + W_ZSHIFT], 0.0, 1.0);
    float spread = clamp(_ZShift.x, 0.0, 1.0);
    float near = (1.0 - spread) + spread * 2.0 * depth;
    d.posRadiusDim = vec4(_raw[b + W_POS], _raw[b + W_POS + 1], size * near, 1.0 + (near - 1.0) * 0.5);
    vec4 q = vec4(_raw[b + W_QUAT], _raw[b + W_QUAT + 1], _raw[b + W_QUAT + 2], _raw[b + W_QUAT + 3]);
    vec3 facing = vec3(0.0, 0.0, 1.0);
    vec2 spin = vec2(1.0, 0.0);
    float len2 = dot(q, q);
    if (len2 > 1e-12) {
        q *= inversesqrt(len2);
        vec2 sx = vec2(1.0 - 2.0 * (q.y * q.y + q.z * q.z), 2.0 * (q.x * q.y + q.w * q.z));
        if (length(sx) > 1e-6) spin = normalize(sx);
        facing = vec3(2.0 * (q.x * q.z + q.w * q.y), 2.0 * (q.y * q.z - q.w * q.x), 1.0 - 2.0 * (q.x * q.x + q.y * q.y));
    }
    d.spinVel = vec4(spin, _raw[b + W_VEL], _raw[b + W_VEL + 1]);
    int mat = clamp(floatBitsToInt(_raw[b + W_MAT]), 0, MAX_MAT - 1);
    vec4 sh = _MatcapTexShift[mat];
    float halfScale = 0.5 * (sh.z != 0.0 ? sh.z : 1.0);
    vec3 spot = textureLod(_MatcapTex, clamp(facing.xy * halfScale + 0.5 + sh.xy, 0.0, 1.0), 0.0).rgb;
    vec4 col = vec4(_raw[b + W_COL], _raw[b + W_COL + 1], _raw[b + W_COL + 2], _raw[b + W_COL + 3]);
    d.col = vec4(max(col.rgb - _ReflectionTint[mat].rgb * spot, vec3(0.0)), col.a);
    float glint = smoothstep(0.82, 0.97, dot(facing, normalize(vec3(-0.27, 0.31, 0.91))));
    d.facingMat = vec4(facing.xy, glint, float(mat));
    return true;
}
#endif

void Discard() {
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);  // outside the clip volume: no pixels
    vLocal = vec2(0.0);
    vCol = vec4(0.0);
    vTiltDimKind = vec4(0.0);
}

void main() {
#if defined(PASS_DRAWGLARE) || !defined(PTCL_STAR)
    const int VERTS = 9;
#else
    const int VERTS = 12;
#endif
#if defined(PASS_DRAWGLARE)
    const int USED = 9;
#elif defined(PTCL_STAR)
    const int USED = 6;
#else
    const int USED = 3;
#endif
#if !defined(PTCL_SOLVER_BUF)
    // Only the corners of shapes that draw come, each with its particle's record.
    int v = gl_VertexID % USED;
    PtclDraw p = Unpack(CornerRecord());
    float radius = p.posRadiusDim.z;
#if defined(PASS_DRAWGLARE)
    float glint = p.facingMat.z;
#endif
#else
    int slot = gl_VertexID / VERTS;
    int v = gl_VertexID - slot * VERTS;
    if (v >= USED) {
        Discard();
        return;
    }
#if !defined(PASS_DRAWGLARE) && !defined(PASS_DRAWWAKE) && !defined(PASS_DRAWFIELD)
    // Depth order without a sort: the draw has one instance per depth band, far bands first,
    // and each instance draws only the beads of its band, so near beads cover far ones (within
    // a band they come in the solver's order). Blended light (glare, wake) needs no order.
    float z = _raw[slot * PTCL_WORDS + W_ZSHIFT];
    int band = z > 0.0 ? min(int(min(z, 1.0) * float(_DepthBands)), _DepthBands - 1) : 0;
    if (band != gl_InstanceID) {
        Discard();
        return;
    }
#endif
    PtclDraw p;
    bool drawn = SolverRecord(slot, p);
    float radius = p.posRadiusDim.z;
#if defined(PASS_DRAWGLARE)
    // Glare sits on the beads that mirror the key light right now; it twinkles as they roll.
    float glint = p.facingMat.z;
    if (!drawn || !(radius > 0.0) || glint <= 0.003) {
#else
    if (!drawn || !(radius > 0.0)) {
#endif
        Discard();
        return;
    }
#endif
    float dim = p.posRadiusDim.w;
    vec2 facing = p.facingMat.xy;

    int kind;
    vec2 local;
    vec2 shape;  // local, scaled to world units
#if defined(PASS_DRAWGLARE)
    local = GlareCorner(v, kind);
    float glareR = radius * _GlareSz;
    shape = kind == 2 ? local * glareR * mix(0.55, 1.0, glint)
                      : local * vec2(glareR * 2.2 * glint, radius * 0.14);
#elif defined(PASS_DRAWFIELD)
#if defined(PTCL_STAR)
    local = StarCorner(v);
#else
    local = BeadCorner(v);
#endif
    kind = 0;
    shape = local * radius * _FieldSz;
#elif defined(PASS_DRAWWAKE)
    // Calm beads leave nothing: only what moves shows in the trail.
    float speed = length(p.spinVel.zw);
    float fast = smoothstep(_WakeParams.y, _WakeParams.z, speed);
    if (fast <= 0.0) {
        Discard();
        return;
    }
#if defined(PTCL_STAR)
    local = StarCorner(v);
#else
    local = BeadCorner(v);
#endif
    kind = 0;
    shape = local * radius * _WakeParams.w * (0.6 + 0.4 * fast);
    vec2 travel = p.spinVel.zw * _WakeSmear;
    float travelLen = length(travel);
    if (travelLen > 1e-5) {
        vec2 dir = travel / travelLen;
        float r = radius * _WakeParams.w;
        shape += dir * dot(shape, dir) * (travelLen / (2.0 * r)) - travel * 0.5;
    }
#else
    if (_SparkleGlint > 0.0 && !(p.facingMat.z > _SparkleGlint)) {
        Discard();
        return;
    }
    vec2 sd = p.spinVel.xy;
#if defined(PTCL_STAR)
    kind = 1;
    local = StarCorner(v);
    radius *= 1.45;  // a star covers far less than a bead of the same radius
#else
    kind = 0;
    local = BeadCorner(v);
#endif
    radius *= _BeadScale;
    shape = mat2(sd.x, sd.y, -sd.y, sd.x) * local * radius;

    // Motion blur: the shape stretches back along the velocity to where the particle was a
    // moment ago; the same light spread over a longer shape.
    vec2 smear = p.spinVel.zw * _MotionBlurCoef;
    float smearLen = length(smear);
    if (smearLen > 1e-5) {
        vec2 dir = smear / smearLen;
        shape += dir * dot(shape, dir) * (smearLen / (2.0 * radius)) - smear * 0.5;
        dim *= radius / (radius + 0.3 * smearLen);
    }
#endif

    vec3 right = _MatrixM[0].xyz, up = _MatrixM[1].xyz;
    vec3 world = vec3(p.posRadiusDim.xy, 0.0) + right * shape.x + up * shape.y;
    gl_Position = _MatrixVP * vec4(world, 1.0);

    float mat = clamp(floor(p.facingMat.w + 0.5), 0.0, float(MAX_MAT - 1));
    vCol = vec4(p.col.rgb * dim, clamp(p.col.a, 0.0, 1.0));
#if defined(PASS_DRAWGLARE)
    // A glint is the key light's colour more than the bead's: mostly white, so it reads at rest
    // as a sparkle on every look, dark or tinted.
    vCol.rgb = mix(vCol.rgb, vec3(dim), 0.6) * glint * _GlarePw * GLARE_GAIN;
#elif defined(PASS_DRAWFIELD)
    // The liquid takes the beads' colour as they look: their own and the matcap's tinted share
    // at its average brightness.
    vCol.rgb += dim * _ReflectionTint[int(mat)].rgb * 0.25;
#elif defined(PASS_DRAWWAKE)
    // The bead's hue at a steady brightness (dark looks wake as brightly as light ones), turned
    // towards the look's own wake colour.
    vec3 hue = p.col.rgb / max(max(p.col.r, max(p.col.g, p.col.b)), 0.02);
    vCol = vec4(mix(hue, _WakeColor.rgb, clamp(_WakeColor.a, 0.0, 1.0)) * (_WakeParams.x * fast * fast), 1.0);
#else
    if (_SparkleGlint > 0.0) {
        // A droplet of light on the liquid, not a dark grain in it.
        float lit = smoothstep(_SparkleGlint, _SparkleGlint + 0.4, p.facingMat.z);
        vCol = vec4(mix(vCol.rgb, vec3(dim), 0.5), vCol.a * lit);
    }
#endif
    vTiltDimKind = vec4(facing.xy, dim, float(kind) + 4.0 * mat);
    vLocal = local;
}

@fragment
in vec2 vLocal;
flat in vec4 vCol;
flat in vec4 vTiltDimKind;
out vec4 fragColor;
const float WHITE_HIGHLIGHT = 0.15;  // linear, added at the highlight's heart
uniform float _Grain;  // grains across a bead (0: a smooth bead)

// Sand: the bead is a patch of fine grains, each a little lighter or darker than the next, with
// a shadowed gap around it; the bead's facing shifts the pattern so neighbours differ.
float GrainShade(vec2 p, vec2 facing) {
    vec2 g = p * _Grain + facing * 5.0;
    vec2 cell = floor(g);
    float h = fract(sin(dot(cell, vec2(12.9898, 78.233))) * 43758.5453);
    float d = length(fract(g) - 0.5) * 2.0;
    float grain = 1.0 - smoothstep(0.6 + 0.25 * h, 1.05, d);
    return mix(0.6, 1.0, h) * mix(0.55, 1.0, grain);
}

// How far the star's edge lies in the direction of p (tips 1, waist 0.34): the larger of the
// two diamonds' edges.
float StarEdge(vec2 p) {
    vec2 a = abs(p) / max(length(p), 1e-6);
    const float waist = 0.34;
    return max(1.0 / (a.x / waist + a.y), 1.0 / (a.y / waist + a.x));
}

// A software GL runs both sides of every branch (masked), so each pass keeps only its own shapes.
void main() {
    int code = int(vTiltDimKind.w + 0.5);
#if defined(PASS_DRAWFIELD)
    float d2 = dot(vLocal, vLocal);
    if (d2 >= 1.0) discard;
    float w = (1.0 - d2) * (1.0 - d2);
    fragColor = vec4(vCol.rgb * w, w);
#elif defined(PASS_DRAWWAKE)
    float d2 = dot(vLocal, vLocal);
    if (d2 >= 1.0) discard;
    float fall = 1.0 - d2;
    fragColor = vec4(vCol.rgb * fall * fall, 1.0);
#elif defined(PASS_DRAWGLARE)
    int kind = code - (code / 4) * 4;
    if (kind == 2) {
        float d2 = dot(vLocal, vLocal);
        if (d2 >= 1.0) discard;
        float fall = 1.0 - d2;
        float halo = fall * fall * (0.25 + 0.75 * exp(-d2 * 9.0));
        fragColor = vec4(vCol.rgb * halo, 1.0);
        return;
    }
    float along = 1.0 - abs(vLocal.x);
    float streak = along * along * along * (1.0 - abs(vLocal.y));
    fragColor = vec4(vCol.rgb * streak * 0.7, 1.0);
#else
    // The dome: p runs over the unit disc from the shape's centre to its edge.
    vec2 p = vLocal;
#if defined(PTCL_STAR)
    p /= StarEdge(p);
#endif
    float d = length(p);
    if (d >= 1.0) discard;
    // Anti-aliased edge over about a pixel, a touch softer on tiny beads.
    float aa = max(fwidth(d) * 1.25, 0.04);
    float alpha = clamp((1.0 - d) / aa, 0.0, 1.0);
    float nz = sqrt(max(1.0 - d * d, 0.0));
    int mat = code / 4;
    vec4 sh = _MatcapTexShift[mat];
    float halfScale = 0.5 * (sh.z != 0.0 ? sh.z : 1.0);
    vec2 n = p * 0.86 + vTiltDimKind.xy * 0.14 * nz;
    vec3 mc = texture(_MatcapTex, sh.xy + 0.5 + n * halfScale).rgb;
    // The colour kernel mixes one matcap spot per particle into its colour; the copy took that
    // share out, and every pixel adds its own spot's share, so highlights and reflections show.
    vec3 c = vCol.rgb + vTiltDimKind.z * _ReflectionTint[mat].rgb * mc;
    // The brightest part of the matcap is the key light's own reflection: it goes on white, over
    // the tinted colour, as light off a glossy surface does (a matte matcap has none).
    // It turns the colour white at the brightness of its brightest channel (and a little above),
    // so a tinted look gains no glare-bright pixels from it.
    float key = smoothstep(0.6, 0.92, max(mc.r, max(mc.g, mc.b)));
    float peak = max(c.r, max(c.g, c.b));
    c = mix(c, vec3(peak + WHITE_HIGHLIGHT * vTiltDimKind.z), key * key);
    if (_Grain > 0.0) c *= GrainShade(p, vTiltDimKind.xy);
    fragColor = vec4(max(c, vec3(0.0)), vCol.a * alpha);
#endif
}
