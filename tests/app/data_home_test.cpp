// Where the program keeps its preferences without --data-dir: $XDG_DATA_HOME/slosh, and a store
// that earlier builds left in the working folder is taken over there once, the old file untouched.
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DataHomeTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("slosh_data_home_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "work");
    }
    void TearDown() override { fs::remove_all(dir); }
    // The program run from the work folder with a home of its own.
    ProgramRun Slosh(const std::string& args) {
        return RunProgram("cd '" + (dir / "work").string() + "' && HOME='" + dir.string() +
                          "' XDG_DATA_HOME='" + (dir / "xdg").string() + "' " + SLOSH_BIN + " " + args +
                          " 2>'" + (dir / "err").string() + "'");
    }
    fs::path dir;
};

TEST_F(DataHomeTest, AStoreInTheWorkingFolderIsTakenOverOnceAndKept) {
    // An earlier build's store in the working folder, with one launch counted.
    ASSERT_EQ(Slosh("--headless --frames 3 --data-dir .").code, 0);
    const fs::path old = dir / "work" / "store.sqlite3";
    ASSERT_TRUE(fs::exists(old));
    const std::string before = Bytes(old);

    ASSERT_EQ(Slosh("--headless --frames 3").code, 0);
    const fs::path moved = dir / "xdg" / "slosh" / "store.sqlite3";
    ASSERT_TRUE(fs::exists(moved));
    EXPECT_NE(Bytes(dir / "err").find("now live in"), std::string::npos);
    EXPECT_NE(Slosh("--dump-prefs").out.find("\"LchCnt\":2"), std::string::npos);  // the count went on
    EXPECT_EQ(Bytes(old), before);  // the old file is as it was

    ASSERT_EQ(Slosh("--headless --frames 3").code, 0);  // once: the data folder's store is kept
    EXPECT_EQ(Bytes(dir / "err").find("now live in"), std::string::npos);
    EXPECT_NE(Slosh("--dump-prefs").out.find("\"LchCnt\":3"), std::string::npos);
}

TEST_F(DataHomeTest, WithoutAnOldStoreThePreferencesGoToTheDataHome) {
    ASSERT_EQ(Slosh("--headless --frames 3").code, 0);
    EXPECT_TRUE(fs::exists(dir / "xdg" / "slosh" / "store.sqlite3"));
    EXPECT_FALSE(fs::exists(dir / "work" / "store.sqlite3"));
}

}  // namespace
