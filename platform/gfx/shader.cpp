/*
 * Turns shader source text into GL programs, one per pass and keyword set, and finds that text on
 * disk. Property and keyword names become ids through process-wide tables, and the global keyword
 * switches and values are statics beside them. ShaderLibrary::Find reads and parses a file into a
 * Shader; VariantMask then gives the mask that Variant uses to return a cached program or compile
 * one. Compile and link errors go to the default library's NoteFailure. Programs belong to one
 * device generation, so the first Variant call under a new device empties that shader's caches.
 */
#include "platform/gfx/shader.h"

#include "platform/gfx/gl_api.h"
#include "platform/gfx/gl_program.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/storage/file_io.h"

#ifndef SLOSH_GLSL_DIR
// Used only when the build does not define the folder; being relative, it is resolved against the
// working directory.
#define SLOSH_GLSL_DIR "shaders/glsl"
#endif

namespace pf {

// ---------------------------------------------------------------------------------------------
// Ids and global state
// ---------------------------------------------------------------------------------------------
namespace {

// An id is the name's index in `names`. Entries are not removed, so an id can be kept for the life
// of the process.
struct NameTable {
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;
    int Get(std::string_view n) {
        auto it = ids.find(std::string(n));
        if (it != ids.end()) return it->second;
        int id = int(names.size());
        names.emplace_back(n);
        ids.emplace(names.back(), id);
        return id;
    }
};

NameTable& Properties() {
    static NameTable t;
    return t;
}
NameTable& KeywordTable() {
    static NameTable t;
    return t;
}
// Indexed by keyword id. It may be shorter than the keyword table, and an id past its end counts
// as off.
std::vector<char>& GlobalKeywordOn() {
    static std::vector<char> on;
    return on;
}
std::vector<Shader::GlobalValue>& GlobalValues() {
    static std::vector<Shader::GlobalValue> v;
    return v;
}

void SetGlobal(int id, Vec4 v, bool isFloat) {
    for (auto& g : GlobalValues())
        if (g.id == id) {
            // Overwriting in place keeps the order of first setting. The type is replaced as well,
            // so a float set again as a vector becomes a vector.
            g.value = v;
            g.isFloat = isFloat;
            return;
        }
    GlobalValues().push_back({id, v, isFloat});
}

// WebGL2's GLSL ES 3.00 lacks ES 3.10's byte unpacking, which the particle records use; the
// same sources compile there with it written out (two's complement bytes, as ES 3.10 defines).
constexpr const char* kGlslEs300Head =
    "#version 300 es\nprecision highp float;\nprecision highp int;\n"
    "vec4 unpackSnorm4x8(uint p) {\n"
    "    vec4 b = vec4(uvec4(p, p >> 8, p >> 16, p >> 24) & 0xFFu);\n"
    "    return clamp((b - 256.0 * step(127.5, b)) / 127.0, -1.0, 1.0);\n"
    "}\n"
    "vec4 unpackUnorm4x8(uint p) {\n"
    "    return vec4(uvec4(p, p >> 8, p >> 16, p >> 24) & 0xFFu) / 255.0;\n"
    "}\n";

std::string UpperIdent(std::string_view s) {
    std::string u(s);
    // The cast matters: toupper is undefined for a negative char, which bytes above 127 can be.
    for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

}  // namespace

int Shader::PropertyToID(std::string_view name) {
    return Properties().Get(name);
}
const std::string& Shader::PropertyName(int id) {
    // The reference points into a vector that grows as names are added, so copy the string if a
    // new name may be registered before its last use. An id that was not handed out makes at()
    // throw.
    return Properties().names.at(id);
}
int Shader::KeywordToID(std::string_view name) {
    return KeywordTable().Get(name);
}
const std::string& Shader::KeywordName(int id) {
    return KeywordTable().names.at(id);
}

void Shader::SetKeyword(std::string_view name, bool on) {
    int id = KeywordToID(name);
    auto& v = GlobalKeywordOn();
    // Grows only as far as this id; the keywords in between are filled in as off.
    if (int(v.size()) <= id) v.resize(id + 1, 0);
    v[id] = on ? 1 : 0;
}
void Shader::EnableKeyword(std::string_view name) {
    SetKeyword(name, true);
}
void Shader::DisableKeyword(std::string_view name) {
    SetKeyword(name, false);
}
bool Shader::IsKeywordEnabled(std::string_view name) {
    // Asking about an unknown name also registers it, and its id may lie past the end of the
    // switches, hence the size check below.
    int id = KeywordToID(name);
    auto& v = GlobalKeywordOn();
    return id < int(v.size()) && v[id];
}
void Shader::SetGlobalFloat(int id, float v) {
    SetGlobal(id, Vec4(v, 0, 0, 0), true);
}
void Shader::SetGlobalVector(int id, Vec4 v) {
    SetGlobal(id, v, false);
}
const std::vector<Shader::GlobalValue>& Shader::globals() {
    return GlobalValues();
}
// Ids are kept on purpose of correctness: each Shader stores the ids of its keywords, and these
// must go on meaning the same names.
void Shader::ResetGlobals() {
    GlobalKeywordOn().clear();
    GlobalValues().clear();
}

// ---------------------------------------------------------------------------------------------
// ShaderProgram
// ---------------------------------------------------------------------------------------------
int ShaderProgram::Location(int propId) {
    // The table is indexed by property id and filled on demand: id 7 on an empty table makes eight
    // unresolved entries and looks up only the last. GL answers -1 for a uniform the program does
    // not have.
    if (propId >= int(locations.size())) locations.resize(propId + 1, kUnresolved);
    int& loc = locations[propId];
    if (loc == kUnresolved) loc = glGetUniformLocation(program, Shader::PropertyName(propId).c_str());
    return loc;
}

int ShaderProgram::BufferBinding(int propId) {
    if (propId >= int(blockBindings.size())) blockBindings.resize(propId + 1, kUnresolved);
    int& b = blockBindings[propId];
    if (b == kUnresolved) {
        // The binding point comes from layout(binding = N) in the shader: GLES has no
        // glShaderStorageBlockBinding, so we read it rather than assign it.
        GLuint idx =
            glGetProgramResourceIndex(program, GL_SHADER_STORAGE_BLOCK, Shader::PropertyName(propId).c_str());
        // Stays -1 when the program has no such storage block.
        b = -1;
        if (idx != GL_INVALID_INDEX) {
            const GLenum prop = GL_BUFFER_BINDING;
            GLint value = -1;
            glGetProgramResourceiv(program, GL_SHADER_STORAGE_BLOCK, idx, 1, &prop, 1, nullptr, &value);
            b = value;
        }
    }
    return b;
}

ShaderProgram::~ShaderProgram() {
    // A program number means something only in the context that made it. Deleting it after that
    // context is gone could hit an unrelated program of a newer one.
    if (program && GlAlive(generation)) glDeleteProgram(program);
}

// ---------------------------------------------------------------------------------------------
// Shader
// ---------------------------------------------------------------------------------------------
std::shared_ptr<Shader> Shader::FromSource(std::string name, std::string_view text,
                                           const IncludeResolver& include, std::string* error) {
    std::string err;
    std::optional<ShaderSource> src = ParseShaderSource(text, include, &err, name + ".glsl");
    if (!src) {
        if (error) *error = err;
        return nullptr;
    }
    std::shared_ptr<Shader> s(new Shader());
    s->_name = std::move(name);
    s->_src = std::move(*src);
    // Same order as the declared keywords, so an index here is also the bit number in a variant
    // mask.
    for (const auto& k : s->_src.keywords) s->_keywordIds.push_back(KeywordToID(k));
    // One map per pass, which Variant indexes without a further check of this vector's size.
    s->_variants.resize(s->_src.passes.size());
    return s;
}

Shader::~Shader() = default;

int Shader::FindPass(std::string_view passName) const {
    for (size_t i = 0; i < _src.passes.size(); ++i)
        if (_src.passes[i].name == passName) return int(i);
    return -1;
}

// Bit n stands for the n-th keyword the shader declares, so the list must not exceed 64. With A, B
// and C declared, B on globally and C in keywordIds, the mask is 2 + 4 = 6. Keywords the shader
// does not declare change nothing, and so cause no extra variants.
uint64_t Shader::VariantMask(std::span<const int> keywordIds) const {
    const auto& globalOn = GlobalKeywordOn();
    uint64_t mask = 0;
    for (size_t bit = 0; bit < _keywordIds.size(); ++bit) {
        int id = _keywordIds[bit];
        bool on = id < int(globalOn.size()) && globalOn[id];
        for (int k : keywordIds) on = on || k == id;
        if (on) mask |= uint64_t(1) << bit;
    }
    return mask;
}

std::vector<std::string> Shader::KeywordNames(uint64_t mask) const {
    std::vector<std::string> out;
    for (size_t bit = 0; bit < _src.keywords.size(); ++bit)
        if (mask & (uint64_t(1) << bit)) out.push_back(_src.keywords[bit]);
    return out;
}

std::unique_ptr<ShaderProgram> Shader::Compile(int pass, uint64_t mask) {
    // GLSL wants #version before anything else, so the head starts with it and the defines follow.
    // The stage's own define, the common text and the stage text are added after the head.
    std::string head = GlIsDesktop()       ? "#version 430 core\n"
                       : GlVersion() >= 31 ? "#version 310 es\nprecision highp float;\nprecision highp int;\n"
                                           : kGlslEs300Head;
    head += "#define PASS_INDEX " + std::to_string(pass) + "\n";
    head += "#define PASS_" + UpperIdent(_src.passes[pass].name) + " 1\n";
    for (const auto& k : KeywordNames(mask)) head += "#define " + k + " 1\n";
    // Values the pipeline sets on every draw; unused ones cost nothing.
    head +=
        "uniform mat4 _MatrixM;\nuniform mat4 _MatrixV;\nuniform mat4 _MatrixP;\nuniform mat4 _MatrixVP;\n"
        "uniform vec4 _ScreenParams;\n";

    std::string log;
    GLuint vs = CompileGlStage(
        GL_VERTEX_SHADER, head + "#define VERTEX_SHADER 1\n" + _src.common + _src.vertex, "vertex", &log);
    GLuint fs = vs ? CompileGlStage(GL_FRAGMENT_SHADER,
                                    head + "#define FRAGMENT_SHADER 1\n" + _src.common + _src.fragment,
                                    "fragment", &log)
                   : 0;
    if (!vs || !fs) {
        // The fragment stage is tried only once the vertex stage has compiled, so here the vertex
        // shader is the only one there can be to delete.
        if (vs) glDeleteShader(vs);
        _lastError = _name + " pass " + _src.passes[pass].name + ": " + log;
        ShaderLibrary::Default().NoteFailure(_name, _lastError);
        return nullptr;
    }
    const GLuint prog = LinkGlProgram({vs, fs}, &log);
    if (!prog) {
        _lastError = _name + " pass " + _src.passes[pass].name + ": " + log;
        ShaderLibrary::Default().NoteFailure(_name, _lastError);
        return nullptr;
    }
    auto p = std::make_unique<ShaderProgram>();
    p->program = prog;
    // Lets the destructor tell whether the program's context still exists.
    p->generation = GlGeneration();
    return p;
}

// The pointer belongs to this shader's cache. It survives later compiles, but not a change of
// device or the end of the Shader, so ask again for each use.
ShaderProgram* Shader::Variant(int pass, uint64_t mask) {
    if (pass < 0 || pass >= passCount() || !GfxDevice::current()) return nullptr;
    if (_deviceGeneration != GlGeneration()) {
        // Programs of an earlier device are gone with its context.
        for (auto& m : _variants) m.clear();
        _deviceGeneration = GlGeneration();
    }
    auto& cache = _variants[pass];
    auto it = cache.find(mask);
    if (it == cache.end()) it = cache.emplace(mask, Compile(pass, mask)).first;  // failures cache as null
    return it->second.get();
}

// Names the shader does not declare are ignored. Unlike VariantMask, this adds no global keywords:
// one that will be on when drawing must be in the list, or the draw asks for a different variant.
bool Shader::WarmUp(int pass, std::span<const std::string> keywordNames) {
    uint64_t mask = 0;
    for (const auto& k : keywordNames) {
        auto it = std::find(_src.keywords.begin(), _src.keywords.end(), k);
        if (it != _src.keywords.end()) mask |= uint64_t(1) << (it - _src.keywords.begin());
    }
    return Variant(pass, mask) != nullptr;
}

int Shader::compiledVariantCount() const {
    // After a device change the cached programs are stale until Variant clears them, so they are
    // not counted.
    if (_deviceGeneration != GlGeneration()) return 0;
    int n = 0;
    for (const auto& m : _variants)
        for (const auto& [mask, prog] : m) n += prog ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------------------------------------
// ShaderLibrary
// ---------------------------------------------------------------------------------------------
ShaderLibrary& ShaderLibrary::Default() {
    static ShaderLibrary lib;
    return lib;
}

ShaderLibrary::ShaderLibrary() {
    const std::vector<std::string> candidates = ShaderFolderCandidates(ExecutableDir(), SLOSH_GLSL_DIR);
    if (const std::optional<std::string> dir = FirstShaderFolder(candidates)) {
        _paths.push_back(*dir);
        return;
    }
    // The library still works without a built-in folder, through AddSearchPath; the text is kept
    // for builtInFolderProblem().
    _folderProblem = "no shader files found; looked in";
    for (const std::string& c : candidates) _folderProblem += " " + c;
    _folderProblem += " (SLOSH_SHADER_DIR names the folder of the *.glsl files)";
}

void ShaderLibrary::AddSearchPath(std::string dir) {
    // Goes to the front, so the folder added last is searched first. One already listed keeps its
    // place.
    if (std::find(_paths.begin(), _paths.end(), dir) == _paths.end())
        _paths.insert(_paths.begin(), std::move(dir));
}

std::optional<std::string> ShaderLibrary::ReadFile(const std::string& fileName) const {
    // Cleared on every call, so that an empty problem after a failure tells Find the file was
    // simply not found.
    _readProblem.clear();
    if (fileName.find("..") != std::string::npos) return std::nullopt;  // stay inside the folders
    for (const auto& dir : _paths) {
        const std::string path = dir + "/" + fileName;
        // A FIFO would block start-up for ever and a link to a device would read without end:
        // only a regular file of a sane size is read, as every other reader of files does.
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            // Only a missing file moves the search on. Any other error ends it, so a file that is
            // there but unusable gets reported instead of being replaced by one from a later
            // folder.
            if (errno == ENOENT || errno == ENOTDIR) continue;
            _readProblem = path + ": " + std::strerror(errno);
            return std::nullopt;
        }
        if (!S_ISREG(st.st_mode)) {
            _readProblem = path + " is not a regular file";
            return std::nullopt;
        }
        if (uint64_t(st.st_size) > MAX_FILE_BYTES) {
            _readProblem = path + " is larger than " + std::to_string(MAX_FILE_BYTES >> 20) + " MiB";
            return std::nullopt;
        }
        std::optional<std::string> text = ReadTextFile(path, MAX_FILE_BYTES);
        if (!text) _readProblem = path + " cannot be read";
        return text;
    }
    return std::nullopt;
}

std::shared_ptr<Shader> ShaderLibrary::Find(std::string_view name) {
    std::string key(name);
    // Only successes are cached. A shader that failed is read again at the next Find, so a file
    // put right meanwhile is picked up.
    if (auto it = _cache.find(key); it != _cache.end()) return it->second;
    std::optional<std::string> text = ReadFile(key + ".glsl");
    if (!text) {
        NoteFailure(key, _readProblem.empty() ? "shader not found: " + key : _readProblem);
        return nullptr;
    }
    std::string err, includeProblem;
    auto shader = Shader::FromSource(
        key, *text,
        [&](const std::string& f) {
            std::optional<std::string> t = ReadFile(f);
            // Keeps the reason of the first include that failed, because each further ReadFile
            // clears _readProblem.
            if (!t && includeProblem.empty()) includeProblem = _readProblem;
            return t;
        },
        &err);
    if (!shader) {
        NoteFailure(key, includeProblem.empty() ? err : err + " (" + includeProblem + ")");
        return nullptr;
    }
    _cache.emplace(key, shader);
    return shader;
}

void ShaderLibrary::NoteFailure(const std::string& key, std::string why) {
    // Updated even for a shader already reported, so lastError() gives the latest reason.
    _lastError = std::move(why);
    // Whatever uses this shader draws nothing; said once per shader, not at every frame's try.
    if (std::find(_failed.begin(), _failed.end(), key) != _failed.end()) return;
    _failed.push_back(key);
    std::fprintf(stderr, "shader %s cannot be used: %s\n", key.c_str(), _lastError.c_str());
}

// Holders of a shared_ptr keep their shader; the next Find reads the file anew, and a repeated
// failure is printed again. Search folders stay.
void ShaderLibrary::Clear() {
    _cache.clear();
    _failed.clear();
}

// Failures are counted per pass: an entry without a pass name whose shader has three broken passes
// adds 3, while a shader that cannot be found adds 1.
int WarmUpShaders(std::span<const ShaderVariantRef> variants, ShaderLibrary& lib) {
    int failed = 0;
    for (const auto& v : variants) {
        auto shader = lib.Find(v.shader);
        if (!shader) {
            ++failed;
            continue;
        }
        for (int p = 0; p < shader->passCount(); ++p)
            if (v.pass.empty() || shader->passState(p).name == v.pass)
                failed += shader->WarmUp(p, v.keywords) ? 0 : 1;
    }
    return failed;
}

std::vector<std::string> ShaderFolderCandidates(const std::string& exeDir, const std::string& sourceDir) {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("SLOSH_SHADER_DIR"); env && *env) return {env};
    std::vector<std::string> out;
    // With an empty exeDir the paths below would start at the file system's root.
    if (!exeDir.empty()) {
        out.push_back(exeDir + "/shaders/glsl");
        out.push_back(exeDir + "/../share/slosh/shaders/glsl");
    }
    out.push_back(sourceDir);
    return out;
}

std::optional<std::string> FirstShaderFolder(const std::vector<std::string>& candidates) {
    for (const std::string& dir : candidates) {
        std::error_code ec;
        // The error_code forms keep a missing or unreadable folder from throwing: the loop ends
        // and the next candidate is tried. Subfolders are not searched.
        for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".glsl") return dir;
    }
    return std::nullopt;
}

std::string ExecutableDir() {
    std::error_code ec;
    // This link is Linux's; where it cannot be read, ec is set and the result is "".
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

}  // namespace pf
