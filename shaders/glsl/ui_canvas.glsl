// UI canvases over the finished frame, at screen resolution. Triangles come from _UIVerts, two
// vec4 per vertex (position in pixels and uv; colour), already expanded from the index list, so
// vertex k of a draw is record _FirstVertex + k. Positions go through the UI camera (_MatrixVP:
// pixels, origin bottom left). Colours are display colours, as the screen holds.
// _AlphaTex = 1 samples a one-channel coverage mask (glyphs) as alpha only; 0 multiplies the
// texture's colour in (images; plain shapes bind white).
// With UI_VERTEX_ATTRIBS, and always in GLSL ES 3.00 (WebGL2), the same two vec4 come as vertex
// attributes, for a GL whose vertex shaders read no storage blocks; the draw then submits just its
// own vertices.
@keywords UI_VERTEX_ATTRIBS
@pass ui blend=alpha
@common
uniform float _AlphaTex;
uniform sampler2D _MainTex;

@vertex
#if defined(UI_VERTEX_ATTRIBS) || __VERSION__ < 310
layout(location = 0) in vec4 aPosUv;
layout(location = 1) in vec4 aColor;
#else
layout(std430, binding = 0) readonly buffer _UIVerts {
    vec4 _uiv[];
};
uniform int _FirstVertex;
#endif
out vec2 vUv;
out vec4 vColor;
void main() {
#if defined(UI_VERTEX_ATTRIBS) || __VERSION__ < 310
    vec4 a = aPosUv;
    vColor = aColor;
#else
    int v = _FirstVertex + gl_VertexID;
    vec4 a = _uiv[v * 2];
    vColor = _uiv[v * 2 + 1];
#endif
    vUv = a.zw;
    gl_Position = _MatrixVP * vec4(a.xy, 0.0, 1.0);
}

@fragment
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    vec4 t = texture(_MainTex, vUv);
    fragColor = _AlphaTex > 0.5 ? vec4(vColor.rgb, vColor.a * t.a) : vColor * t;
}
