// The rotation program "PtclRotationCS": "RotateCS" copies every record from _BufPtcl to
// _BufPtclRW and turns its position and velocity about the origin by the angle of _Cos, _Sin
// (counter-clockwise positive), normalised so that it is a pure rotation whatever was passed.
@include compute_ptcl.glsl
uniform float _Cos;
uniform float _Sin;

#ifdef KERNEL_RotateCS
layout(std430, binding = 0) readonly buffer _BufPtcl { uint src[]; };
layout(std430, binding = 1) writeonly buffer _BufPtclRW { uint dst[]; };

bool Finite(float v) { return !isnan(v) && !isinf(v); }
vec2 Turn(vec2 v, float c, float s) { return vec2(c * v.x - s * v.y, s * v.x + c * v.y); }

void main() {
    uint i = gl_GlobalInvocationID.x;
    if (i >= min(PTCL_COUNT(src), PTCL_COUNT(dst))) return;
    float c = Finite(_Cos) ? _Cos : 1.0, s = Finite(_Sin) ? _Sin : 0.0;
    float len = sqrt(c * c + s * s);
    if (len > 1.0e-6) {
        c /= len;
        s /= len;
    } else {
        c = 1.0;
        s = 0.0;
    }
    PTCL_COPY(dst, i, src, i);
    vec2 pos = Turn(PTCL_VEC2(src, i, W_POS), c, s);
    vec2 vel = Turn(PTCL_VEC2(src, i, W_VEL), c, s);
    PTCL_SET_VEC2(dst, i, W_POS, pos);
    PTCL_SET_VEC2(dst, i, W_VEL, vel);
}
#endif
