// The wake's own steps (the beads' splats are the particle shader's drawWake pass):
//   fade       run over the small trail target before the frame's splats: keeps _WakeFade of
//              what it held (premultiplied blending of black with alpha 1 - _WakeFade)
//   touch      the frame's touches, drawn into the trail: a soft spot where a finger pushes
//              (a drag leaves a row of them along its path) and, for a burst, a ring growing
//              over its first moments; a quad a mark, 6 vertices each, from _TchMarks
//   composite  adds the trail target, stretched with bilinear filtering, onto the scene before
//              bloom, so a bright wake glows like the beads do
// Colours are linear. Written in the common subset of GLSL 4.30 and GLSL ES 3.00.
@pass fade blend=premul
@pass touch blend=add
@pass composite blend=add
@vertex
#if defined(PASS_TOUCH)
const int MAX_MARKS = 64;
uniform vec4 _TchMarks[MAX_MARKS];  // x, y centre, z radius (simulation units), w strength (< 0: a ring)
out vec2 vLocal;
flat out float vRing;
flat out float vStrength;
void main() {
    const vec2 quad[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, -1.0),
                                 vec2(1.0, 1.0), vec2(-1.0, 1.0));
    vec4 m = _TchMarks[gl_VertexID / 6];
    vLocal = quad[gl_VertexID % 6];
    vRing = m.w < 0.0 ? 1.0 : 0.0;
    vStrength = abs(m.w);
    gl_Position = _MatrixVP * vec4(m.xy + vLocal * m.z, 0.0, 1.0);
}
#else
@include fullscreen_vs.glsl
#endif
@fragment
uniform sampler2D _MainTex;
uniform float _WakeFade;  // the share of the trail that survives this frame
uniform vec4 _WakeColor;  // rgb linear: the colour of the touches' light
out vec4 fragColor;
#if defined(PASS_TOUCH)
in vec2 vLocal;
flat in float vRing;
flat in float vStrength;
void main() {
    float d = length(vLocal);
    if (d >= 1.0) discard;
    // A spot falls off from its centre; a ring is a soft band near its edge.
    float spot = (1.0 - d * d) * (1.0 - d * d);
    float band = clamp(1.0 - abs(d - 0.8) / 0.2, 0.0, 1.0);
    float a = mix(spot, band * band, vRing) * vStrength;
    fragColor = vec4(_WakeColor.rgb * a, 1.0);
}
#else
in vec2 vUv;
void main() {
#if defined(PASS_FADE)
    fragColor = vec4(0.0, 0.0, 0.0, 1.0 - _WakeFade);
#else
    fragColor = vec4(texture(_MainTex, vUv).rgb, 1.0);
#endif
}
#endif
