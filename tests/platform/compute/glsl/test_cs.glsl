// The GL side of the test program "TestCS" (tests/platform/compute/test_program.h).
@include compute_sample.glsl
uniform vec4 _Scale;
uniform float _Add;
uniform float _U;
uniform float _V;

#ifdef KERNEL_AddCS
layout(std430, binding = 0) buffer Data { float data[]; };
layout(std430, binding = 1) buffer Runs { int runs[]; };
void main() {
    uint group = (gl_WorkGroupID.z * gl_NumWorkGroups.y + gl_WorkGroupID.y) * gl_NumWorkGroups.x + gl_WorkGroupID.x;
    uint i = group * 64u + gl_LocalInvocationIndex;
    if (i < uint(data.length())) data[i] = data[i] * _Scale.x + _Add;
    if (gl_LocalInvocationIndex == 0u && group < uint(runs.length())) runs[group] += 1;
}
#endif

#ifdef KERNEL_SampleCS
layout(std430, binding = 0) buffer Out { vec4 outValue[]; };
uniform sampler2D _Tex;
void main() { outValue[0] = SampleBilinear(_Tex, vec2(_U, _V)); }
#endif
