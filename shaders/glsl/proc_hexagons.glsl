// Instanced hexagons from a storage buffer: a stand-in particle look for benchmarks and
// debugging. Each instance is one record (xy centre in world units, z radius, w hue 0..1);
// 12 vertices per instance (four triangles fanned from the first corner).
@pass alpha blend=alpha
@pass add blend=add
@common
struct HexRecord {
    vec4 posSizeHue;
};
layout(std430, binding = 0) readonly buffer _BufHex {
    HexRecord hexes[];
};
@vertex
out vec4 vColor;
void main() {
    int tri = gl_VertexID / 3;
    int k = gl_VertexID % 3;
    int corner = k == 0 ? 0 : tri + k;
    HexRecord h = hexes[gl_InstanceID];
    float a = 6.2831853 * float(corner) / 6.0;
    vec2 p = h.posSizeHue.xy + vec2(cos(a), sin(a)) * h.posSizeHue.z;
    gl_Position = _MatrixVP * vec4(p, 0.0, 1.0);
    vec3 rgb = clamp(abs(fract(h.posSizeHue.w + vec3(0.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0) - 1.0, 0.0, 1.0);
    vColor = vec4(mix(vec3(0.25), rgb, 0.8) * 1.4, 0.85);
}
@fragment
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
