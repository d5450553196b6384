// Bloom chain: "prefilter" takes the scene down to a quarter (four bilinear taps average a
// 4 x 4 block) and keeps what is brighter than the threshold (with a soft knee), "down" halves again with a small blur, "up" doubles back and mixes the
// blurred lower level into the next larger one by the scatter.
@pass prefilter
@pass down
@pass up
@vertex
@include fullscreen_vs.glsl
@fragment
@include color.glsl
in vec2 vUv;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;  // 1/w, 1/h, w, h of the source
uniform sampler2D _BloomHigh;     // "up": the larger level the result is mixed into
uniform vec4 _BloomThreshold;     // x threshold (linear), y knee
uniform vec4 _BloomParams;        // x intensity, y scatter
out vec4 fragColor;

vec3 Box4(vec2 uv, vec2 texel) {
    vec3 a = texture(_MainTex, uv + texel * vec2(-1.0, -1.0)).rgb;
    vec3 b = texture(_MainTex, uv + texel * vec2(1.0, -1.0)).rgb;
    vec3 c = texture(_MainTex, uv + texel * vec2(-1.0, 1.0)).rgb;
    vec3 d = texture(_MainTex, uv + texel * vec2(1.0, 1.0)).rgb;
    return (a + b + c + d) * 0.25;
}

void main() {
    vec2 texel = _MainTex_TexelSize.xy;
#if defined(PASS_PREFILTER)
    vec3 c = min(Box4(vUv, texel), vec3(65000.0));
    float bright = max(c.r, max(c.g, c.b));
    float knee = max(_BloomThreshold.y, 1e-5);
    float soft = clamp(bright - _BloomThreshold.x + knee, 0.0, 2.0 * knee);
    soft = soft * soft / (4.0 * knee + 1e-5);
    float contrib = max(soft, bright - _BloomThreshold.x) / max(bright, 1e-5);
    fragColor = vec4(c * contrib, 1.0);
#elif defined(PASS_DOWN)
    vec3 c = texture(_MainTex, vUv).rgb * 4.0;
    c += Box4(vUv, texel) * 4.0;
    fragColor = vec4(c * 0.125, 1.0);
#else
    // 3x3 tent over the smaller level.
    vec3 s = texture(_MainTex, vUv).rgb * 4.0;
    s += texture(_MainTex, vUv + vec2(-texel.x, 0.0)).rgb * 2.0;
    s += texture(_MainTex, vUv + vec2(texel.x, 0.0)).rgb * 2.0;
    s += texture(_MainTex, vUv + vec2(0.0, -texel.y)).rgb * 2.0;
    s += texture(_MainTex, vUv + vec2(0.0, texel.y)).rgb * 2.0;
    s += texture(_MainTex, vUv + texel * vec2(-1.0, -1.0)).rgb;
    s += texture(_MainTex, vUv + texel * vec2(1.0, -1.0)).rgb;
    s += texture(_MainTex, vUv + texel * vec2(-1.0, 1.0)).rgb;
    s += texture(_MainTex, vUv + texel * vec2(1.0, 1.0)).rgb;
    vec3 low = s / 16.0;
    vec3 high = texture(_BloomHigh, vUv).rgb;
    fragColor = vec4(mix(high, low, _BloomParams.y), 1.0);
#endif
}
