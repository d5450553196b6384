#pragma once
// The text format of a shader file in shaders/glsl/ (name.glsl). Plain GLSL without #version,
// split by directive lines that start with '@':
//
//   @keywords PTCL_STAR OTHER       keywords that select variants (at most 64 per shader)
//   @pass drawPtcl blend=alpha      a pass: name and render state; passes are numbered in order
//        options: blend=off|alpha|add|premul  cull=off|back|front  ztest=off|on  zwrite=off|on
//   @common / @vertex / @fragment   switch the section that following lines go to
//   @include other.glsl             paste another file of the shader folder here (nested at most 8
//                                   deep, at most 256 pastes and 4 MiB of code in all)
//
// Text before the first section goes to @common. A file without @pass has one pass "default"
// with blending off. Each pass compiles the same code with PASS_INDEX and PASS_<NAME> defined,
// plus one #define per enabled keyword, so passes and variants differ by #ifdef, and
// VERTEX_SHADER or FRAGMENT_SHADER. Declared for every shader and set on every draw:
//   mat4 _MatrixM (the draw's matrix), _MatrixV, _MatrixP, _MatrixVP (the camera's);
//   vec4 _ScreenParams (target width, height, 1/width, 1/height).
// A blit also sets sampler2D _MainTex (the source) and vec4 _MainTex_TexelSize.
// Parsing needs no GL; it reports the first fault and returns nothing.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

// Sum: source and destination add up in all four channels (accumulating weights in alpha).
enum class BlendMode { Off, Alpha, Additive, Premultiplied, Sum };
enum class CullMode { Off, Back, Front };

struct ShaderPassState {
    std::string name;
    BlendMode blend = BlendMode::Off;
    CullMode cull = CullMode::Off;
    bool zTest = false;
    bool zWrite = false;
};

struct ShaderSource {
    std::vector<ShaderPassState> passes;
    std::vector<std::string> keywords;
    std::string common, vertex, fragment;  // with #line directives that point at the file
};

// Returns the text of an included file, or nullopt when there is none.
using IncludeResolver = std::function<std::optional<std::string>(const std::string& name)>;

std::optional<ShaderSource> ParseShaderSource(std::string_view text, const IncludeResolver& include,
                                              std::string* error, std::string_view fileName = "shader");

}  // namespace pf
