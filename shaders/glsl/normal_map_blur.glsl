// Frosted glass over the scene, in two forms chosen by the pass by the blur's size on screen:
//   "blur"     small radii: every pixel averages a small disc of the scene, each tap bent by a
//              tiling normal map (the content's resting frost)
//   "down"     strong radii (a menu's backdrop): the scene shrunk 2x or 4x with a box filter,
//   "gauss"    then a separable Gaussian along _BlurDir (run once across, once down),
//   "refract"  then drawn back full size, sampled through the normal map's bend, so the
//              backdrop is smooth and only gently rippled
//   _BlurAmt      disc radius and refraction strength, as a fraction of the screen height
//   _NormalMapSz  the map's tile as a fraction of the screen: x of its height, y of its width
//                 (map uv = screen uv / _NormalMapSz.yx keeps the tile's texels square)
//   _NormalMap    tangent-space normals, encoded n * 0.5 + 0.5, repeating
//   _BlurDir      "gauss": the step between taps in uv (along one axis)
//   _DownStep     "down": half the shrink factor, in source texels
@pass blur
@pass down
@pass gauss
@pass refract
@vertex
@include fullscreen_vs.glsl
@fragment
in vec2 vUv;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform sampler2D _NormalMap;
uniform float _BlurAmt;
uniform vec4 _NormalMapSz;
uniform vec4 _BlurDir;
uniform float _DownStep;
out vec4 fragColor;

const int TAPS = 12;
const float GOLDEN = 2.3999632;
const int GAUSS_HALF = 12;

vec2 Bend(vec2 uv) {
    vec2 tile = max(_NormalMapSz.yx, vec2(1e-4));
    return texture(_NormalMap, uv / tile).xy * 2.0 - 1.0;
}

vec3 Scene(vec2 uv) { return texture(_MainTex, clamp(uv, vec2(0.0), vec2(1.0))).rgb; }

void main() {
    // Offsets are measured in screen heights; x is narrowed by the aspect so the disc is round.
    vec2 toUv = vec2(_ScreenParams.y / max(_ScreenParams.x, 1.0), 1.0) * _BlurAmt;
#if defined(PASS_DOWN)
    // Four bilinear taps, each the mean of 2 x 2 texels, cover the whole shrunk cell.
    vec2 o = _MainTex_TexelSize.xy * _DownStep * 0.5;
    vec3 c = Scene(vUv + vec2(-o.x, -o.y)) + Scene(vUv + vec2(o.x, -o.y)) + Scene(vUv + vec2(-o.x, o.y)) +
             Scene(vUv + vec2(o.x, o.y));
    fragColor = vec4(c * 0.25, 1.0);
#elif defined(PASS_GAUSS)
    // Taps spread over +-2 sigma.
    vec3 sum = vec3(0.0);
    float weight = 0.0;
    for (int i = -GAUSS_HALF; i <= GAUSS_HALF; ++i) {
        float t = float(i) / float(GAUSS_HALF) * 2.0;
        float w = exp(-0.5 * t * t);
        sum += Scene(vUv + _BlurDir.xy * float(i)) * w;
        weight += w;
    }
    fragColor = vec4(sum / weight, 1.0);
#elif defined(PASS_REFRACT)
    fragColor = vec4(Scene(vUv + Bend(vUv) * toUv * 0.08), 1.0);
#else
    vec2 centre = vUv + Bend(vUv) * toUv * 0.6;
    vec3 sum = vec3(0.0);
    float weight = 0.0;
    for (int i = 0; i < TAPS; ++i) {
        float r = sqrt((float(i) + 0.5) / float(TAPS));
        float a = float(i) * GOLDEN;
        vec2 p = centre + vec2(cos(a), sin(a)) * r * toUv;
        p += Bend(p) * toUv * 0.35;
        float w = 1.0 - 0.5 * r;
        sum += Scene(p) * w;
        weight += w;
    }
    fragColor = vec4(sum / weight, 1.0);
#endif
}
