// Plain copies: "copy" keeps values, "encode" writes a linear source onto the display-encoded
// screen.
@pass copy
@pass encode
@vertex
@include fullscreen_vs.glsl
@fragment
@include color.glsl
in vec2 vUv;
uniform sampler2D _MainTex;
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, vUv);
#ifdef PASS_ENCODE
    c = vec4(LinearToSrgb(c.rgb), 1.0);
#endif
    fragColor = c;
}
