// Where a program finds its shaders: its own copy first (beside it, then an install prefix), the
// source tree it was built from last, and $SLOSH_SHADER_DIR alone when that is set.
#include "platform/gfx/shader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/bounded_run.h"

namespace {

namespace fs = std::filesystem;

class ShaderFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("SLOSH_SHADER_DIR");
        root = fs::temp_directory_path() / ("slosh_shader_folder_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "prefix/bin");
    }
    void TearDown() override {
        ::unsetenv("SLOSH_SHADER_DIR");
        fs::remove_all(root);
    }
    // A folder holding one shader file (or only other files when `glsl` is false).
    std::string Folder(const fs::path& p, bool glsl = true) {
        fs::create_directories(p);
        std::ofstream(p / (glsl ? "blit.glsl" : "README")) << "x";
        return p.string();
    }
    fs::path root;
};

TEST_F(ShaderFolderTest, TheProgramsOwnShadersComeBeforeTheSourceTree) {
    const std::string exe = (root / "prefix/bin").string();
    const std::string source = Folder(root / "src/shaders/glsl");
    const std::vector<std::string> c = pf::ShaderFolderCandidates(exe, source);
    EXPECT_EQ(pf::FirstShaderFolder(c), source) << "nothing beside the program: the source tree";

    Folder(root / "prefix/share/slosh/shaders/glsl");
    EXPECT_EQ(fs::path(*pf::FirstShaderFolder(c)), fs::path(exe) / "../share/slosh/shaders/glsl");

    Folder(root / "prefix/bin/shaders/glsl", /*glsl=*/false);
    EXPECT_EQ(fs::path(*pf::FirstShaderFolder(c)), fs::path(exe) / "../share/slosh/shaders/glsl")
        << "a folder without shader files does not count";
    const std::string beside = Folder(root / "prefix/bin/shaders/glsl");
    EXPECT_EQ(pf::FirstShaderFolder(c), beside);
}

TEST_F(ShaderFolderTest, NoFolderAndAnExplicitFolderAreTheirOwnAnswer) {
    const std::string source = Folder(root / "src");
    EXPECT_EQ(pf::FirstShaderFolder(pf::ShaderFolderCandidates("", (root / "gone").string())), std::nullopt)
        << "a deleted source tree and nothing else";
    ::setenv("SLOSH_SHADER_DIR", (root / "elsewhere").c_str(), 1);
    const std::vector<std::string> c = pf::ShaderFolderCandidates((root / "prefix/bin").string(), source);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(pf::FirstShaderFolder(c), std::nullopt) << "a named folder is not second-guessed";
}

// Shader files get the checks every other reader has: a FIFO (as the shader or as an include)
// would block start-up for ever, a link to /dev/zero would read until memory runs out, a huge file
// is no shader. Each is refused with a reason, in a child held to a time and memory budget.
TEST_F(ShaderFolderTest, FilesThatAreNoShadersAreRefusedWithAReason) {
    const fs::path dir = root / "hostile";
    fs::create_directories(dir);
    ASSERT_EQ(::mkfifo((dir / "fifo.glsl").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "zero.glsl");
    { std::ofstream(dir / "big.glsl"); }
    fs::resize_file(dir / "big.glsl", pf::ShaderLibrary::MAX_FILE_BYTES + 1);
    std::ofstream(dir / "includes_fifo.glsl") << "@vertex\nvoid main(){}\n@include fifo.glsl\n";
    std::ofstream(dir / "includes_zero.glsl") << "@vertex\nvoid main(){}\n@include zero.glsl\n";
    { std::ofstream(dir / "empty.glsl"); }
    const struct {
        const char* shader;
        const char* says;
    } cases[] = {
        {"fifo", "fifo.glsl is not a regular file"},
        {"zero", "zero.glsl is not a regular file"},
        {"big", "big.glsl is larger than 4 MiB"},
        {"includes_fifo", "fifo.glsl is not a regular file"},
        {"includes_zero", "zero.glsl is not a regular file"},
        {"empty", "needs both @vertex and @fragment"},
        {"missing", "shader not found: missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shader);
        const BoundedResult r = RunBounded(
            [&] {
                pf::ShaderLibrary& lib = pf::ShaderLibrary::Default();
                lib.AddSearchPath(dir.string());
                if (lib.Find(c.shader) || lib.Find(c.shader)) return 1;
                if (lib.lastError().find(c.says) == std::string::npos) return 2;
                return lib.failedShaders() == std::vector<std::string>{c.shader} ? 0 : 3;
            },
            {.seconds = 20, .memoryMiB = 256});
        EXPECT_TRUE(r.exited()) << "signal " << r.signal;
        EXPECT_EQ(r.code, 0) << "1: found, 2: no reason, 3: not listed once";
    }
}

}  // namespace
