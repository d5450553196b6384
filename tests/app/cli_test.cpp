// Runs the built program in a private data folder.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/run_program.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using RunResult = ProgramRun;

RunResult RunSlosh(const std::string& args) {
    return RunProgram(std::string("'") + SLOSH_BIN + "' " + args + " 2>/dev/null");
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("slosh_cli_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dataDir() const { return "--data-dir '" + dir.string() + "'"; }
    std::filesystem::path dir;
};

}  // namespace

TEST_F(CliTest, HelpListsTheOptions) {
    const RunResult r = RunSlosh("--help");
    EXPECT_EQ(r.code, 0);
    for (const char* opt : {"--help", "--headless", "--frames", "--seed", "--data-dir", "--dump-prefs"})
        EXPECT_NE(r.out.find(opt), std::string::npos) << opt;
}

TEST_F(CliTest, BadArgumentsFail) {
    for (const char* args : {"--frames 0", "--frames x", "--seed -1", "--no-such-option"})
        EXPECT_NE(RunSlosh(args).code, 0) << args;
}

TEST_F(CliTest, HeadlessRunOfAFewFramesExitsCleanly) {
    EXPECT_EQ(RunSlosh("--headless --frames 3 --seed 1 " + dataDir()).code, 0);
    EXPECT_TRUE(std::filesystem::exists(dir));
}

TEST_F(CliTest, EachRunCountsOneLaunchAndDumpingCountsNone) {
    const RunResult none = RunSlosh("--dump-prefs " + dataDir());
    EXPECT_EQ(none.code, 1) << "nothing to show is no success";
    EXPECT_TRUE(none.out.empty());

    for (int launch = 1; launch <= 2; ++launch) {
        ASSERT_EQ(RunSlosh("--headless --frames 3 " + dataDir()).code, 0);
        for (int look = 0; look < 2; ++look) {  // dumping twice counts nothing
            const RunResult dump = RunSlosh("--dump-prefs " + dataDir());
            ASSERT_EQ(dump.code, 0);
            const auto j = nlohmann::json::parse(dump.out, nullptr, false);
            ASSERT_TRUE(j.is_object()) << dump.out;
            EXPECT_EQ(j.value("LchCnt", -1), launch) << dump.out;
        }
    }
}
