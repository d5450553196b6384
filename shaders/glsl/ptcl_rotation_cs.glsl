// The rotation program "PtclRotationCS": "RotateCS" copies every record from _BufPtcl to
// _BufPtclRW, turns its position and velocity about the origin by the angle of _Cos, _Sin
// (counter-clockwise positive; normalised so that it is a pure rotation whatever was passed) and
// then scales the position by _Scale (x, y), fitting the turned fluid into the new box. A scale
// never set (0), not finite or outside 0.25..4 counts as 1 on that axis.
@include compute_ptcl.glsl
uniform float _Cos;
uniform float _Sin;
uniform vec4 _Scale;

#ifdef KERNEL_RotateCS
layout(std430, binding = 0) readonly buffer _BufPtcl { uint src[]; };
layout(std430, binding = 1) writeonly buffer _BufPtclRW { uint dst[]; };

vec2 Turn(vec2 v, float c, float s) { return vec2(c * v.x - s * v.y, s * v.x + c * v.y); }
float SafeScale(float v) { return IsFinite(v) && v >= 0.25 && v <= 4.0 ? v : 1.0; }

void main() {
    uint i = gl_GlobalInvocationID.x;
    if (i >= min(PTCL_COUNT(src), PTCL_COUNT(dst))) return;
    float c = IsFinite(_Cos) ? _Cos : 1.0, s = IsFinite(_Sin) ? _Sin : 0.0;
    float len = sqrt(c * c + s * s);
    if (len > 1.0e-6) {
        c /= len;
        s /= len;
    } else {
        c = 1.0;
        s = 0.0;
    }
    PTCL_COPY(dst, i, src, i);
    vec2 pos = Turn(PTCL_VEC2(src, i, W_POS), c, s) * vec2(SafeScale(_Scale.x), SafeScale(_Scale.y));
    vec2 vel = Turn(PTCL_VEC2(src, i, W_VEL), c, s);
    PTCL_SET_VEC2(dst, i, W_POS, pos);
    PTCL_SET_VEC2(dst, i, W_VEL, vel);
}
#endif
