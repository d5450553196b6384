// Frosted glass over the scene: every pixel is the average of a small disc of the scene, with
// each tap bent by a tiling normal map, so the fluid behind reads as seen through rough glass.
//   _BlurAmt      disc radius and refraction strength, as a fraction of the screen height
//   _NormalMapSz  the map's tile as a fraction of the screen: x of its height, y of its width
//                 (map uv = screen uv / _NormalMapSz.yx keeps the tile's texels square)
//   _NormalMap    tangent-space normals, encoded n * 0.5 + 0.5, repeating
@pass blur
@vertex
@include fullscreen_vs.glsl
@fragment
in vec2 vUv;
uniform sampler2D _MainTex;
uniform sampler2D _NormalMap;
uniform float _BlurAmt;
uniform vec4 _NormalMapSz;
out vec4 fragColor;

const int TAPS = 12;
const float GOLDEN = 2.3999632;

vec2 Bend(vec2 uv) {
    vec2 tile = max(_NormalMapSz.yx, vec2(1e-4));
    return texture(_NormalMap, uv / tile).xy * 2.0 - 1.0;
}

void main() {
    // Offsets are measured in screen heights; x is narrowed by the aspect so the disc is round.
    vec2 toUv = vec2(_ScreenParams.y / max(_ScreenParams.x, 1.0), 1.0) * _BlurAmt;
    vec2 centre = vUv + Bend(vUv) * toUv * 0.6;
    vec3 sum = vec3(0.0);
    float weight = 0.0;
    for (int i = 0; i < TAPS; ++i) {
        float r = sqrt((float(i) + 0.5) / float(TAPS));
        float a = float(i) * GOLDEN;
        vec2 p = centre + vec2(cos(a), sin(a)) * r * toUv;
        p += Bend(p) * toUv * 0.35;
        float w = 1.0 - 0.5 * r;
        sum += texture(_MainTex, clamp(p, vec2(0.0), vec2(1.0))).rgb * w;
        weight += w;
    }
    fragColor = vec4(sum / weight, 1.0);
}
