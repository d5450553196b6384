// The last full-screen pass: scales the scene up to the screen and applies bloom, exposure,
// contrast, hue shift, saturation, lift/gamma/gain and the vignette, then (when asked) a
// highlight shoulder, and encodes for display. The shoulder leaves everything below its start
// alone and rolls brighter values off towards white, so highlights and bright backgrounds keep
// their shape instead of flattening at full white.
@vertex
@include fullscreen_vs.glsl
@fragment
@include color.glsl
in vec2 vUv;
uniform sampler2D _MainTex;
uniform sampler2D _BloomTex;
uniform vec4 _BloomParams;     // x intensity (0: no bloom)
uniform vec4 _ColorParams;     // x exposure factor, y contrast factor, z hue shift (turns), w saturation factor
uniform vec4 _Lift;            // rgb added to the shadows
uniform vec4 _Gamma;           // rgb exponent
uniform vec4 _Gain;            // rgb factor
uniform vec4 _VignetteParams;  // x intensity 0..1, y width / height of the screen
uniform vec4 _VignetteColor;   // rgb linear
uniform vec4 _ToneParams;      // x where the highlight shoulder starts (linear; 1 or more: none)
out vec4 fragColor;

const float MID_GREY = 0.18;
vec3 Shoulder(vec3 c, float start) {
    float room = 1.0 - start;
    vec3 over = max(c - start, vec3(0.0));
    return min(c, vec3(start)) + room * (vec3(1.0) - exp(-over / room));
}

void main() {
    vec3 c = texture(_MainTex, vUv).rgb;
    if (_BloomParams.x > 0.0) c += texture(_BloomTex, vUv).rgb * _BloomParams.x;
    c *= _ColorParams.x;
    // Contrast pivots around mid grey in log space, so it keeps the mid tones where they are.
    if (_ColorParams.y != 1.0) c = MID_GREY * pow(max(c, vec3(1e-6)) / MID_GREY, vec3(_ColorParams.y));
    if (_ColorParams.z != 0.0) {
        vec3 hsv = RgbToHsv(max(c, vec3(0.0)));
        hsv.x = fract(hsv.x + _ColorParams.z);
        c = HsvToRgb(hsv);
    }
    float luma = Luminance(c);
    c = max(vec3(luma) + (c - vec3(luma)) * _ColorParams.w, vec3(0.0));
    c = c + _Lift.rgb * (1.0 - clamp(c, 0.0, 1.0));
    if (_Gamma.rgb != vec3(1.0)) c = pow(max(c, vec3(0.0)), _Gamma.rgb);
    c *= _Gain.rgb;
    if (_VignetteParams.x > 0.0) {
        // Distance from the centre, 1 at the corners, on a rounded-rectangle falloff.
        vec2 d = (vUv - 0.5) * 2.0;
        d.x *= mix(1.0, _VignetteParams.y, 0.5);
        float r = clamp(length(d) / length(vec2(mix(1.0, _VignetteParams.y, 0.5), 1.0)), 0.0, 1.0);
        float mask = pow(clamp(1.0 - _VignetteParams.x * r * r * 1.6, 0.0, 1.0), 1.5);
        c = mix(_VignetteColor.rgb, c, mask);
    }
    if (_ToneParams.x < 1.0) c = Shoulder(c, _ToneParams.x);
    fragColor = vec4(LinearToSrgbFast(c), 1.0);
}
