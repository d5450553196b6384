// A custom full-screen effect: mixes the source towards its negative by _Amount.
@vertex
@include fullscreen_vs.glsl
@fragment
in vec2 vUv;
uniform sampler2D _MainTex;
uniform float _Amount;
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, vUv);
    fragColor = vec4(mix(c.rgb, 1.0 - c.rgb, _Amount), c.a);
}
