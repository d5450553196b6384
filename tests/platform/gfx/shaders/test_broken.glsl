@vertex
void main() { gl_Position = vec4(0.0); }
@fragment
out vec4 fragColor;
void main() { fragColor = undefined_symbol; }
