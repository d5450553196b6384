// Triangles whose vertices come as vertex records: a clip-space position and a colour choice.
@pass opaque
@common
@vertex
layout(location = 0) in vec4 aPos;
layout(location = 1) in uint aColour;  // 0 green, otherwise red
flat out vec4 vColour;
void main() {
    gl_Position = _MatrixVP * aPos;
    vColour = aColour == 0u ? vec4(0.0, 1.0, 0.0, 1.0) : vec4(1.0, 0.0, 0.0, 1.0);
}
@fragment
flat in vec4 vColour;
out vec4 fragColor;
void main() { fragColor = vColour; }
