// Quitting never waits on the network: with every name lookup of the sheet host stuck (a resolver
// that drops queries), a run that reaches its last frame or gets SIGTERM ends at once and saves.
// The stuck resolver is a preloaded getaddrinfo that sleeps for ten minutes; each run is a child
// held to a budget far below that, so a quit that waits for the lookup fails instead of hanging.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/bounded_run.h"

namespace {

namespace fs = std::filesystem;

class QuitOfflineTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("slosh_quit_offline_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::vector<std::string> args(std::vector<std::string> more) const {
        std::vector<std::string> a = {SLOSH_BIN,      "--headless",
                                      "--particles",  "4096",
                                      "--data-dir",   (dir / "data").string(),
                                      "--sheet-host", "http://sheets.stall.test:8080"};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
    std::vector<std::string> env() const {
        // Under AddressSanitizer its runtime must come first; the preloaded resolver does not mind.
        return {std::string("LD_PRELOAD=") + STALL_RESOLVER_LIB, "SLOSH_STALL_MARK=" + mark().string(),
                "ASAN_OPTIONS=verify_asan_link_order=0"};
    }
    fs::path mark() const { return dir / "lookup-stuck"; }

    fs::path dir;
};

TEST_F(QuitOfflineTest, TheLastFrameEndsTheRunWithALookupStuck) {
    const BoundedResult r =
        RunBoundedProgram(args({"--frames", "120"}), {.seconds = 120, .memoryMiB = 2048}, env());
    EXPECT_TRUE(r.exited()) << "signal " << r.signal << "\n" << r.out;
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(fs::exists(mark())) << "the sheet host was never looked up, so nothing was tested";
}

TEST_F(QuitOfflineTest, TerminateEndsTheRunWithALookupStuck) {
    std::vector<std::string> a = args({});
    std::vector<char*> argv;
    for (std::string& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<std::string> e = env();
    std::vector<char*> envp;
    for (std::string& s : e) envp.push_back(s.data());
    for (char** p = environ; *p; ++p) envp.push_back(*p);
    envp.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        alarm(120);  // far below the ten-minute lookup, far above a quit
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!fs::exists(mark()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(fs::exists(mark())) << "the sheet host was never looked up";
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}

}  // namespace
