// The liquid surface: the small field the beads were summed into (the particle shader's
// drawField pass: alpha the weight, rgb the weight times the colour) becomes one continuous
// liquid where the weight passes a threshold.
//   smooth     blurs the field at its own small size (a 6×6 texel tent from 9 bilinear taps), so
//              the gaps between beads fill in and the liquid is one body, not a crowd of bumps
//   composite  the smoothed field onto the scene, premultiplied, before the beads
// The surface's height rises with the weight and levels off inside, so the pool is calm in the
// middle and slopes at its edge, which darkens into a rim. A point light above the upper left
// lays a broad soft sheen over the calm part and a small untinted white highlight where a slope
// faces it. The light trail (the wake) is added in the same pass, bent by the slope where the
// liquid is, so a liquid look pays for one full-screen pass and not two. The beads stay on top
// as sparkle where the look keeps them.
// Colours are linear. Written in the common subset of GLSL 4.30 and GLSL ES 3.00.
@pass smooth
@pass composite blend=premul
@vertex
@include fullscreen_vs.glsl
@fragment
in vec2 vUv;
uniform sampler2D _MainTex;  // the field (smooth), the smoothed field (composite)
uniform vec4 _MainTex_TexelSize;
uniform sampler2D _WakeTex;     // the light trail, added
uniform float _TrailGain;       // 1: add the trail; 0: the look has none
uniform vec4 _SurfaceParams;    // x weight of the edge, y its softness, z bend of what shows through, w opacity
uniform vec4 _SurfaceColor;     // rgb linear, a how much of it replaces the beads' colour
out vec4 fragColor;

#if defined(PASS_SMOOTH)
void main() {
    // Each bilinear tap halfway between two texels averages four: weights 1 2 1 each way.
    vec2 t = _MainTex_TexelSize.xy * 1.5;
    vec4 s = texture(_MainTex, vUv) * 4.0;
    s += (texture(_MainTex, vUv + vec2(t.x, 0.0)) + texture(_MainTex, vUv - vec2(t.x, 0.0)) +
          texture(_MainTex, vUv + vec2(0.0, t.y)) + texture(_MainTex, vUv - vec2(0.0, t.y))) * 2.0;
    s += texture(_MainTex, vUv + t) + texture(_MainTex, vUv - t) + texture(_MainTex, vUv + vec2(t.x, -t.y)) +
         texture(_MainTex, vUv + vec2(-t.x, t.y));
    fragColor = s / 16.0;
}
#else
const float SATURATION = 1.6;   // the liquid's colour is its beads' average, which greys mixed hues
const float SLOPE = 3.0;        // how steep the edge stands

// The surface's height: most of the way up at the edge's weight, level soon after, so the
// crowd of beads inside does not show as bumps.
float Height(float w) {
    return 1.0 - exp(-0.6 * w / _SurfaceParams.x);
}

void main() {
    vec4 f = texture(_MainTex, vUv);
    float edge = _SurfaceParams.x, soft = _SurfaceParams.y;
    float inside = smoothstep(edge - soft, edge + soft, f.a);
    vec3 body = mix(f.rgb / max(f.a, 1e-4), _SurfaceColor.rgb, clamp(_SurfaceColor.a, 0.0, 1.0));
    float luma = dot(body, vec3(0.2126, 0.7152, 0.0722));
    // Richer, never brighter: the boost keeps the brightest channel where it was, so a vivid
    // body does not clip.
    float peak = max(body.r, max(body.g, body.b));
    body = max(mix(vec3(luma), body, SATURATION), vec3(0.0));
    body *= peak / max(max(body.r, max(body.g, body.b)), 1e-4);

    vec2 t = _MainTex_TexelSize.xy;
    float dx = Height(texture(_MainTex, vUv + vec2(t.x, 0.0)).a) - Height(texture(_MainTex, vUv - vec2(t.x, 0.0)).a);
    float dy = Height(texture(_MainTex, vUv + vec2(0.0, t.y)).a) - Height(texture(_MainTex, vUv - vec2(0.0, t.y)).a);
    vec3 n = normalize(vec3(-dx * SLOPE, -dy * SLOPE, 1.0));
    float rim = 1.0 - n.z;

    // The key light (upper left, far away) leaves a small white highlight where a slope faces
    // it; a broad lamp above the screen's upper left lays a faint sheen over the calm part.
    vec3 h = normalize(vec3(-0.35, 0.45, 0.82) + vec3(0.0, 0.0, 1.0));
    float spec = pow(max(dot(n, h), 0.0), 64.0) * 0.6;
    float aspect = _MainTex_TexelSize.z / max(_MainTex_TexelSize.w, 1.0);
    vec3 lamp = normalize(vec3(0.3 * aspect, 0.82, 0.9) - vec3(vUv.x * aspect, vUv.y, 0.0));
    float sheen = pow(max(dot(n, normalize(lamp + vec3(0.0, 0.0, 1.0))), 0.0), 8.0) * 0.06;

    vec3 trail = texture(_WakeTex, vUv + n.xy * (_SurfaceParams.z * inside)).rgb * _TrailGain;
    // Deep liquid glows a little richer than thin: the body's own shading, without bumps.
    float deep = smoothstep(edge, 5.0 * edge, f.a);
    vec3 c = body * mix(0.75, 1.0, deep) * (1.0 - 0.6 * smoothstep(0.0, 0.5, rim)) + vec3(sheen + spec);
    float a = inside * _SurfaceParams.w;
    fragColor = vec4(c * a + trail, a);
}
#endif
