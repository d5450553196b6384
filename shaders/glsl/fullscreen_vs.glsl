// Vertex code of a full-screen pass: one triangle that covers the target, built from
// gl_VertexID (draw 3 vertices, no buffers). vUv runs 0..1 across the target.
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
