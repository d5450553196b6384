// Triangles whose vertices come from a storage buffer, in clip space through _MatrixVP.
@keywords TINT_GREEN
@pass normal blend=alpha
@pass add blend=add
@pass opaque
@common
layout(std430, binding = 0) readonly buffer _Verts {
    vec4 verts[];
};
uniform vec4 _Color;
@vertex
void main() { gl_Position = _MatrixVP * verts[gl_VertexID]; }
@fragment
out vec4 fragColor;
void main() {
#ifdef TINT_GREEN
    fragColor = vec4(0.0, 1.0, 0.0, _Color.a);
#else
    fragColor = _Color;
#endif
}
