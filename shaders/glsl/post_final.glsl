// The last full-screen pass: applies bloom, exposure, contrast, hue shift, saturation,
// lift/gamma/gain and the vignette to the scene, then (when asked) a highlight shoulder, and
// encodes for display, with half a step of noise against banding. It runs at the scene's own
// size; a scaled-down scene is then copied up to the screen. The shoulder leaves everything below
// its start alone and rolls brighter values off towards white, so highlights and bright
// backgrounds keep their shape instead of flattening at full white.
// A software GL runs both sides of every branch, so the costly steps are variants the pipeline
// picks from the frame's values: POST_CONTRAST, POST_HUE, POST_GAMMA. POST_UPSCALE: the result
// stays linear for the copy that stretches it to the screen and encodes it.
@keywords POST_CONTRAST POST_HUE POST_GAMMA POST_UPSCALE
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
uniform vec4 _VignetteParams;  // x intensity 0..1, y x stretch of the falloff, z 1 / its corner distance squared
uniform vec4 _VignetteColor;   // rgb linear
uniform vec4 _ToneParams;      // x where the highlight shoulder starts (linear), y room above it, z -1 / (room ln 2)
out vec4 fragColor;

const float MID_GREY = 0.18;

void main() {
    vec3 c = texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0).rgb;
    c += texture(_BloomTex, vUv).rgb * _BloomParams.x;
    c *= _ColorParams.x;
#if defined(POST_CONTRAST)
    // Contrast pivots around mid grey in log space, so it keeps the mid tones where they are.
    c = MID_GREY * pow(max(c, vec3(1e-6)) / MID_GREY, vec3(_ColorParams.y));
#endif
#if defined(POST_HUE)
    vec3 hsv = RgbToHsv(max(c, vec3(0.0)));
    hsv.x = fract(hsv.x + _ColorParams.z);
    c = HsvToRgb(hsv);
#endif
    float luma = Luminance(c);
    c = max(vec3(luma) + (c - vec3(luma)) * _ColorParams.w, vec3(0.0));
    c = c + _Lift.rgb * (1.0 - clamp(c, 0.0, 1.0));
#if defined(POST_GAMMA)
    c = pow(max(c, vec3(0.0)), _Gamma.rgb);
#endif
    c *= _Gain.rgb;
    // Vignette: distance from the centre, 1 at the corners, on a rounded-rectangle falloff
    // (intensity 0 leaves the picture as it is).
    vec2 d = (vUv - 0.5) * 2.0;
    d.x *= _VignetteParams.y;
    float r2 = min(dot(d, d) * _VignetteParams.z, 1.0);
    float m = clamp(1.0 - _VignetteParams.x * r2 * 1.6, 0.0, 1.0);
    c = mix(_VignetteColor.rgb, c, m * sqrt(m));
    // The shoulder; a start of 1 or more leaves every value below white alone.
    vec3 over = max(c - _ToneParams.x, vec3(0.0));
    c = min(c, vec3(_ToneParams.x)) + _ToneParams.y * (vec3(1.0) - exp2(over * _ToneParams.z));
#if defined(POST_UPSCALE)
    fragColor = vec4(c, 1.0);
#else
    fragColor = vec4(Dither8(LinearToSrgbFast(c), gl_FragCoord.xy), 1.0);
#endif
}
