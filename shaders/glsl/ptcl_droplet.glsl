// The fluid's particles, built from the vertex index alone (no meshes): each particle record of
// _BufPtcl becomes a small lit bead.
//   drawPtcl     pentagons (9 vertices: a fan of three triangles), or with PTCL_STAR a four-point
//                sparkle (12 vertices: two crossed diamonds), alpha blended
//   drawPtclAdd  the same shapes, added onto the scene
//   drawGlare    9 vertices a particle: one triangle around a soft halo and a thin horizontal
//                streak (two triangles), added onto the scene
// Inputs: _MotionBlurCoef (seconds of travel to smear behind each particle), _ZShift
// (x = depth spread, y = 1 - x: particles further back draw smaller and dimmer), _GlarePw
// (glare brightness), _GlareSz (glare radius in particle radii). The draw's matrix is the
// camera's camera-to-world matrix: its first two columns are the screen's right and up, so the
// shapes always face the camera. Colours are linear (the solver's finalCol).
@keywords PTCL_STAR
@pass drawPtcl blend=alpha
@pass drawPtclAdd blend=add
@pass drawGlare blend=add
@common
// One particle record is 18 32-bit words (72 bytes), read as floats: the record's vec4 members
// are not 16-byte aligned, so the block cannot declare them as vec4.
layout(std430, binding = 0) readonly buffer _BufPtcl {
    float _ptcl[];
};
const int PTCL_WORDS = 18;
const int W_POS = 2, W_VEL = 4, W_QUAT = 7, W_COL = 11, W_SIZE = 15, W_ZSHIFT = 16;
uniform float _MotionBlurCoef;
uniform vec4 _ZShift;
uniform float _GlarePw;
uniform float _GlareSz;
// Drawing a share of the particles straight from the solver's buffer (in grid-cell order): the
// draw covers all _PtclCnt records and keeps those whose scrambled identity slot is below
// _PtclKeep, the same evenly spread particles a copy ordered by slot would put first.
uniform int _PtclKeep;
uniform int _PtclCnt;
const float PI2 = 6.2831853;

@vertex
out vec4 vColor;
out vec2 vLocal;   // position inside the shape, particle radius = 1
flat out int vKind; // 0 bead, 1 sparkle, 2 halo, 3 streak

// (ptclIdx * 2654435761) mod count, as the copy orders records; exact for counts up to 65536.
bool Hidden(uint ptclIdx) {
    if (_PtclKeep <= 0 || _PtclKeep >= _PtclCnt || _PtclCnt > 65536) return false;
    uint c = uint(_PtclCnt), hi, lo;
    umulExtended(ptclIdx, 2654435761u, hi, lo);
    uint wrap = (0xFFFFFFFFu % c + 1u) % c;  // 2^32 mod c
    uint slot = ((hi % c) * wrap % c + lo % c) % c;
    return slot >= uint(_PtclKeep);
}

vec2 ReadVec2(int base, int w) { return vec2(_ptcl[base + w], _ptcl[base + w + 1]); }
vec4 ReadVec4(int base, int w) {
    return vec4(_ptcl[base + w], _ptcl[base + w + 1], _ptcl[base + w + 2], _ptcl[base + w + 3]);
}

// The in-plane turn of a particle: where its local x axis points after the quaternion.
float SpinAngle(vec4 q) {
    float len2 = dot(q, q);
    if (!(len2 > 1e-12)) return 0.0;
    q *= inversesqrt(len2);
    vec2 x = vec2(1.0 - 2.0 * (q.y * q.y + q.z * q.z), 2.0 * (q.x * q.y + q.w * q.z));
    return atan(x.y, x.x + 1e-9);
}

vec2 PentagonCorner(int v) {
    int tri = v / 3, k = v % 3;
    int corner = k == 0 ? 0 : tri + k;
    float a = PI2 * 0.25 + PI2 * float(corner) / 5.0;
    return vec2(cos(a), sin(a));
}

// Two crossed diamonds; tips at radius 1, waist 0.34.
vec2 SparkleCorner(int v) {
    int tri = v / 3, k = v % 3;
    const float waist = 0.34;
    vec2 tip = (tri & 1) == 0 ? vec2(0.0, 1.0) : vec2(0.0, -1.0);
    vec2 side = vec2(waist, 0.0);
    vec2 p = k == 0 ? tip : (k == 1 ? -side : side);
    return tri < 2 ? p : vec2(p.y, p.x);
}

vec2 GlareCorner(int v, out int kind) {
    if (v < 3) {
        kind = 2;
        // A triangle whose incircle has radius 1.
        float a = PI2 * 0.25 + PI2 * float(v) / 3.0;
        return vec2(cos(a), sin(a)) * 2.0;
    }
    kind = 3;
    const vec2 quad[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
    return quad[v - 3];
}

void main() {
#if defined(PASS_DRAWGLARE) || !defined(PTCL_STAR)
    const int VERTS = 9;
#else
    const int VERTS = 12;
#endif
    int id = gl_VertexID / VERTS;
    int v = gl_VertexID - id * VERTS;
    int base = id * PTCL_WORDS;

    vec2 pos = ReadVec2(base, W_POS);
    vec2 vel = ReadVec2(base, W_VEL);
    vec4 col = ReadVec4(base, W_COL);
    float radius = max(_ptcl[base + W_SIZE], 0.0);
    float depth = clamp(_ptcl[base + W_ZSHIFT], 0.0, 1.0);
    // Near particles (depth 1) grow by the spread, far ones shrink by it.
    float near = _ZShift.y + _ZShift.x * 2.0 * depth;
    radius *= near;
    col.rgb *= mix(1.0, near, 0.5);

    int kind;
    vec2 local;
    vec2 shape;  // local, scaled to world units
#if defined(PASS_DRAWGLARE)
    local = GlareCorner(v, kind);
    float glareR = radius * _GlareSz;
    shape = kind == 2 ? local * glareR : local * vec2(glareR * 2.6, glareR * 0.09 + radius * 0.15);
#else
    float spin = SpinAngle(ReadVec4(base, W_QUAT));
#if defined(PTCL_STAR)
    kind = 1;
    local = SparkleCorner(v);
    radius *= 1.45;  // a sparkle covers far less than a pentagon of the same radius
#else
    kind = 0;
    local = PentagonCorner(v);
#endif
    float c = cos(spin), s = sin(spin);
    shape = mat2(c, s, -s, c) * local * radius;
#endif

    // Motion blur: the corners behind the particle stay where the particle was a moment ago.
    vec2 smear = vel * _MotionBlurCoef;
    float smearLen = length(smear);
    if (smearLen > 1e-5 && kind != 3) {
        vec2 dir = smear / smearLen;
        float behind = max(0.0, -dot(normalize(shape + vec2(1e-7)), dir));
        shape -= smear * behind;
        // The same light spread over a longer shape.
        col.rgb *= radius / (radius + 0.35 * smearLen);
    }

    vec3 right = _MatrixM[0].xyz, up = _MatrixM[1].xyz;
    vec3 world = vec3(pos, 0.0) + right * shape.x + up * shape.y;
    gl_Position = _MatrixVP * vec4(world, 1.0);
    // An empty record, or one this draw leaves out: off screen.
    if (!(radius > 0.0) || Hidden(floatBitsToUint(_ptcl[base]))) gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    vColor = col;
    vLocal = local;
    vKind = kind;
}

@fragment
in vec4 vColor;
in vec2 vLocal;
flat in int vKind;
out vec4 fragColor;

void main() {
    float d = length(vLocal);
    if (vKind == 2) {
        float halo = exp(-d * d * 3.0) * (1.0 - smoothstep(1.6, 2.0, d));
        fragColor = vec4(vColor.rgb * halo * _GlarePw, 1.0);
        return;
    }
    if (vKind == 3) {
        float along = 1.0 - abs(vLocal.x);
        float streak = along * along * exp(-abs(vLocal.y) * 3.0);
        fragColor = vec4(vColor.rgb * streak * _GlarePw * 0.6, 1.0);
        return;
    }
    vec3 c = vColor.rgb;
    if (vKind == 0) {
        // A bead lit from the upper left: a sphere profile over the pentagon and a small spot.
        float r2 = min(d * d, 1.0);
        float nz = sqrt(1.0 - 0.8 * r2);
        vec3 n = normalize(vec3(vLocal * 0.9, nz));
        float spot = pow(max(dot(n, normalize(vec3(-0.45, 0.55, 0.75))), 0.0), 28.0);
        c = c * (0.35 + 0.75 * nz) + (c + 0.1) * spot * 0.8;
    } else {
        // Sparkle: bright at the heart, fading out along the arms.
        c *= 1.3 - 0.7 * d;
    }
    fragColor = vec4(c, clamp(vColor.a, 0.0, 1.0));
}
