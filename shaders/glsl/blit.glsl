// Plain copies: "copy" keeps values, "encode" writes a linear source onto the display-encoded
// screen, "upscale" does the same with the cheaper encoding (a graded picture stretched to the
// screen: every screen pixel pays for it; it carries the final pass's dither, see color.glsl).
@pass copy
@pass encode
@pass upscale
@vertex
@include fullscreen_vs.glsl
@fragment
@include color.glsl
in vec2 vUv;
uniform sampler2D _MainTex;
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, vUv);
#if defined(PASS_ENCODE)
    c = vec4(LinearToSrgb(c.rgb), 1.0);
#elif defined(PASS_UPSCALE)
    c = vec4(Dither8(LinearToSrgbFast(c.rgb), gl_FragCoord.xy), 1.0);
#endif
    fragColor = c;
}
