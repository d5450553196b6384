// The liquid surface: the small field the beads were summed into (the particle shader's
// drawField pass: alpha the weight, rgb the weight times the colour) becomes one continuous
// liquid where the weight passes a threshold. The field's slope gives the surface a normal:
// flat inside, tilting at the edge, which darkens into a rim and catches an untinted white
// highlight from the key light (upper left). The light trail (the wake) is added in the same
// pass, bent by the normal where the liquid is, so a liquid look pays for one full-screen pass
// and not two. Drawn premultiplied onto the scene before the beads, which stay on top as
// sparkle where the look keeps them.
// Colours are linear. Written in the common subset of GLSL 4.30 and GLSL ES 3.00.
@pass composite blend=premul
@vertex
@include fullscreen_vs.glsl
@fragment
in vec2 vUv;
uniform sampler2D _MainTex;          // the field
uniform vec4 _MainTex_TexelSize;
uniform sampler2D _WakeTex;          // the light trail, added
uniform float _TrailGain;            // 1: add the trail; 0: the look has none
uniform vec4 _SurfaceParams;         // x weight of the edge, y its softness, z bend of what shows through, w opacity
uniform vec4 _SurfaceColor;          // rgb linear, a how much of it replaces the beads' colour
out vec4 fragColor;

void main() {
    vec4 f = texture(_MainTex, vUv);
    float inside = smoothstep(_SurfaceParams.x - _SurfaceParams.y, _SurfaceParams.x + _SurfaceParams.y, f.a);
    vec3 body = mix(f.rgb / max(f.a, 1e-4), _SurfaceColor.rgb, clamp(_SurfaceColor.a, 0.0, 1.0));
    vec2 t = _MainTex_TexelSize.xy;
    float dx = texture(_MainTex, vUv + vec2(t.x, 0.0)).a - texture(_MainTex, vUv - vec2(t.x, 0.0)).a;
    float dy = texture(_MainTex, vUv + vec2(0.0, t.y)).a - texture(_MainTex, vUv - vec2(0.0, t.y)).a;
    // Thin liquid (little weight) is steep at the same slope as thick: the slope is taken
    // relative to the edge's weight.
    vec3 n = normalize(vec3(-dx, -dy, 0.6 * _SurfaceParams.x));
    float rim = 1.0 - n.z;
    vec3 h = normalize(vec3(-0.35, 0.45, 0.82) + vec3(0.0, 0.0, 1.0));
    float spec = pow(max(dot(n, h), 0.0), 48.0);
    vec3 trail = texture(_WakeTex, vUv + n.xy * (_SurfaceParams.z * inside)).rgb * _TrailGain;
    vec3 c = body * (1.0 - 0.55 * rim) + vec3(0.9 * spec);
    float a = inside * _SurfaceParams.w;
    fragColor = vec4(c * a + trail, a);
}
