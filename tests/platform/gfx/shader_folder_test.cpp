// Where a program finds its shaders: its own copy first (beside it, then an install prefix), the
// source tree it was built from last, and $SLOSH_SHADER_DIR alone when that is set.
#include "platform/gfx/shader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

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

}  // namespace
