#pragma once
// Shader: one parsed shader file (see shader_source.h) and its compiled variants.
//
// A variant is (pass, set of the shader's keywords that are on). Variants compile on first use
// and stay cached for the life of the device; a failed compile is remembered and the draw that
// needed it is skipped (the error is kept in lastError()). WarmUp compiles a list up front so
// the first frame does not stall.
//
// Names are turned into small integer ids once (PropertyToID, KeywordToID); everything per frame
// works on ids. Global keywords and global values apply to every shader; a material's own values
// win over globals. Main thread only.
#include "platform/base/types.h"
#include "platform/gfx/shader_source.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pf {

// GL state of one compiled variant; opaque outside platform/gfx.
struct ShaderProgram;

class Shader {
public:
    // Parses `text`; nullptr (with *error) when the file is malformed. Compiling happens later.
    static std::shared_ptr<Shader> FromSource(std::string name, std::string_view text,
                                              const IncludeResolver& include = {},
                                              std::string* error = nullptr);
    ~Shader();

    const std::string& name() const { return _name; }
    int passCount() const { return int(_src.passes.size()); }
    int FindPass(std::string_view passName) const;  // -1 when there is none
    const ShaderPassState& passState(int pass) const { return _src.passes.at(pass); }
    const std::vector<std::string>& keywords() const { return _src.keywords; }

    // The variant bit set for the given keyword ids (the material's) plus the global keywords.
    uint64_t VariantMask(std::span<const int> keywordIds) const;
    std::vector<std::string> KeywordNames(uint64_t mask) const;

    // Compiles (or finds) a variant; nullptr when it does not compile or no device exists.
    ShaderProgram* Variant(int pass, uint64_t mask);
    // Compiles the variant of `pass` with exactly these keywords on; false if it fails.
    bool WarmUp(int pass, std::span<const std::string> keywordNames);
    int compiledVariantCount() const;
    const std::string& lastError() const { return _lastError; }

    // --- ids and global state ---
    static int PropertyToID(std::string_view name);
    static const std::string& PropertyName(int id);
    static int KeywordToID(std::string_view name);
    static const std::string& KeywordName(int id);

    static void EnableKeyword(std::string_view name);
    static void DisableKeyword(std::string_view name);
    static void SetKeyword(std::string_view name, bool on);
    static bool IsKeywordEnabled(std::string_view name);

    static void SetGlobalFloat(int id, float v);
    static void SetGlobalVector(int id, Vec4 v);
    // Values set globally, in the order they were first set.
    struct GlobalValue {
        int id;
        Vec4 value;
        bool isFloat;
    };
    static const std::vector<GlobalValue>& globals();
    // Forgets global keywords and values (tests, a fresh engine).
    static void ResetGlobals();

private:
    Shader() = default;
    std::unique_ptr<ShaderProgram> Compile(int pass, uint64_t mask);

    std::string _name;
    ShaderSource _src;
    std::vector<int> _keywordIds;  // id of each declared keyword, by bit index
    std::vector<std::unordered_map<uint64_t, std::unique_ptr<ShaderProgram>>> _variants;  // per pass, by mask
    uint32_t _deviceGeneration = 0;
    std::string _lastError;
};

// Finds shader files by name ("blit" → <dir>/blit.glsl) in a list of folders, first hit wins.
// The built-in folder is the first of ShaderFolderCandidates() that holds shader files: a copied
// or installed program finds its own shaders before the source tree it was built from. When none
// does, the library has no built-in folder and builtInFolderProblem() says where it looked.
// Loaded shaders are cached by name.
class ShaderLibrary {
public:
    static ShaderLibrary& Default();

    // "" when the built-in folder was found, else a sentence for the user.
    const std::string& builtInFolderProblem() const { return _folderProblem; }

    // One file may hold at most this much (all pastes together are capped by the parser).
    static constexpr size_t MAX_FILE_BYTES = size_t(4) << 20;

    void AddSearchPath(std::string dir);  // searched before the built-in folder
    // Null when the shader is missing, unreadable or does not parse. The first failure of each
    // name (here or, later, when a variant does not compile) is said on stderr, and
    // failedShaders() lists them.
    std::shared_ptr<Shader> Find(std::string_view name);
    void NoteFailure(const std::string& shader, std::string why);
    const std::string& lastError() const { return _lastError; }
    // nullopt when no folder has the file, or when the first that has it holds no regular file
    // of at most MAX_FILE_BYTES (a FIFO, a link to a device); readProblem() then says which.
    std::optional<std::string> ReadFile(const std::string& fileName) const;
    const std::string& readProblem() const { return _readProblem; }
    const std::vector<std::string>& failedShaders() const { return _failed; }
    void Clear();  // drops every cached shader and the list of failed ones

private:
    ShaderLibrary();
    std::vector<std::string> _paths;
    std::unordered_map<std::string, std::shared_ptr<Shader>> _cache;
    std::string _lastError;
    std::string _folderProblem;
    mutable std::string _readProblem;
    std::vector<std::string> _failed;
};

// Where the built-in shaders may be, in order: $SLOSH_SHADER_DIR alone when it is set; otherwise
// <exeDir>/shaders/glsl (a program copied with its shaders), <exeDir>/../share/slosh/shaders/glsl
// (an install prefix) and `sourceDir` (the tree the program was built from).
std::vector<std::string> ShaderFolderCandidates(const std::string& exeDir, const std::string& sourceDir);
// The first candidate that is a folder holding at least one .glsl file; nullopt when none is.
std::optional<std::string> FirstShaderFolder(const std::vector<std::string>& candidates);
// The folder of the running program ("" when the system does not say).
std::string ExecutableDir();

// A shader variant to compile ahead of time (loading scene warm-up).
struct ShaderVariantRef {
    std::string shader;
    std::string pass;  // empty: every pass
    std::vector<std::string> keywords;
};
// Compiles every listed variant; returns how many failed (missing shaders count as failures).
int WarmUpShaders(std::span<const ShaderVariantRef> variants, ShaderLibrary& lib = ShaderLibrary::Default());

}  // namespace pf
