// Runs the built program on hostile paths and values, each run in a child held to a time and memory
// budget: a run that hangs or eats memory fails instead of stalling the suite.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/storage/key_value_store.h"
#include "support/bounded_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

class CliBadInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("slosh_cli_bad_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    BoundedResult slosh(std::vector<std::string> args, Budget budget = {.seconds = 60, .memoryMiB = 2048}) {
        args.insert(args.begin(), SLOSH_BIN);
        return RunBoundedProgram(args, budget);
    }
    std::string data() const { return (dir / "data").string(); }
    std::vector<std::string> names(const fs::path& folder) const {
        std::vector<std::string> out;
        if (fs::exists(folder))
            for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path dir;
};

// Looking at the preferences changes nothing and says plainly when there is nothing to show.
TEST_F(CliBadInputTest, DumpPrefsIsReadOnlyAndHonest) {
    // No folder: nothing is made.
    BoundedResult r = slosh({"--dump-prefs", "--data-dir", data()});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("there is no store"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(data()));

    // A store without the record.
    fs::create_directories(data());
    const std::string store = data() + "/store.sqlite3";
    pf::KeyValueStore(store).Set("something else", "x");
    r = slosh({"--dump-prefs", "--data-dir", data()});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("no preferences record in"), std::string::npos) << r.out;

    // A real record: printed, and the folder is left exactly as it was.
    ASSERT_EQ(slosh({"--headless", "--frames", "2", "--data-dir", data()}).code, 0);
    const auto before = names(data());
    r = slosh({"--dump-prefs", "--data-dir", data()});
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(nlohmann::json::parse(r.out, nullptr, false).value("LchCnt", -1), 1) << r.out;
    EXPECT_EQ(names(data()), before);

    // A damaged store is reported, not renamed aside.
    { std::ofstream(store, std::ios::binary | std::ios::trunc) << "not a database at all"; }
    r = slosh({"--dump-prefs", "--data-dir", data()});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("damaged"), std::string::npos) << r.out;
    EXPECT_EQ(names(data()), before);
}

// A picture asked for and not written is a failed run; a planted link or a device is never
// written through.
TEST_F(CliBadInputTest, PicturesThatCannotBeWrittenFailTheRun) {
    const fs::path victim = dir / "victim";
    { std::ofstream(victim) << "precious"; }
    fs::create_symlink(victim, dir / "link.png");
    { std::ofstream(dir / "plain_file") << "x"; }
    // A FIFO stands for a device: a real one would be replaced for the whole machine if the fault
    // came back.
    ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0600), 0);
    const std::vector<std::vector<std::string>> cases = {
        {"--screenshot", (dir / "missing/shot.png").string()},
        {"--screenshot", "/proc/slosh_cannot_write_here.png"},
        {"--screenshot", (dir / "link.png").string()},
        {"--screenshot", (dir / "fifo.png").string()},
        {"--record", (dir / "plain_file").string()},
        {"--record", "/proc/slosh_cannot_write_here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0] + " " + c[1]);
        std::vector<std::string> args = {"--headless", "--frames", "2",          "--particles", "4096",
                                         "--size",     "90x200",   "--data-dir", data()};
        args.insert(args.end(), c.begin(), c.end());
        const BoundedResult r = slosh(args);
        EXPECT_TRUE(r.exited()) << "signal " << r.signal;
        EXPECT_NE(r.code, 0) << r.out;
    }
    EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
    EXPECT_TRUE(fs::is_fifo(dir / "fifo.png"));
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
}

// What the run was asked for and could not do ends it with exit code 1 and a sentence that says
// what went wrong: never a quiet exit 0 with a black picture, no sound file, nothing saved or
// nothing played.
TEST_F(CliBadInputTest, FailuresAreNotReportedAsSuccess) {
    { std::ofstream(dir / "plain_file") << "x"; }
    { std::ofstream(dir / "broken.json") << R"({"events":[{"t":-1,"type":"down"},{"t":0,"type":"fly"}]})"; }
    const std::vector<std::string> run = {"--headless", "--frames", "2",     "--particles",
                                          "4096",       "--size",   "90x200"};
    const struct {
        std::vector<std::string> before;  // ahead of the program: an environment for it
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"/usr/bin/env", "SLOSH_SHADER_DIR=" + (dir / "no_shaders").string()},
         {"--screenshot", (dir / "s.png").string(), "--data-dir", data()},
         "no shader files found"},
        {{}, {"--audio-out", (dir / "missing/a.wav").string(), "--data-dir", data()}, "cannot write"},
        {{}, {"--audio-out", "/proc/slosh_cannot_write_here.wav", "--data-dir", data()}, "cannot write"},
        {{}, {"--data-dir", (dir / "plain_file/data").string()}, "cannot create the data folder"},
        {{}, {"--script", (dir / "broken.json").string(), "--data-dir", data()}, "none of its 2 events"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = c.before;
        argv.push_back(SLOSH_BIN);
        argv.insert(argv.end(), run.begin(), run.end());
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const BoundedResult r = RunBoundedProgram(argv, {.seconds = 60, .memoryMiB = 2048});
        EXPECT_TRUE(r.exited()) << "signal " << r.signal;
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
    EXPECT_FALSE(fs::exists(dir / "s.png")) << "no black picture passed off as one";
}

// A shader file that is no shader ends a pictures run with exit 1 and a line naming it, instead of
// black pictures passed off as good ones; a FIFO or a link to /dev/zero must not hang the start
// or read without end, so each run is held to a budget.
TEST_F(CliBadInputTest, AShaderThatCannotBeUsedFailsAPicturesRun) {
    const fs::path source = fs::path(std::getenv("SLOSH_SOURCE_DIR")) / "shaders/glsl";
    const struct {
        const char* name;
        const char* file;  // replaced in a copy of the shader folder
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"a FIFO", "ptcl_droplet.glsl", [](const fs::path& f) { ::mkfifo(f.c_str(), 0600); }},
        {"a FIFO as an include", "color.glsl", [](const fs::path& f) { ::mkfifo(f.c_str(), 0600); }},
        {"a link to /dev/zero", "ptcl_droplet.glsl",
         [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
        {"empty", "ptcl_droplet.glsl", [](const fs::path& f) { std::ofstream{f}; }},
        {"broken", "ptcl_droplet.glsl",
         [](const fs::path& f) {
             std::ofstream(f) << "@vertex\nvoid main() { nonsense; }\n@fragment\nvoid main() {}\n";
         }},
        {"missing", "ptcl_droplet.glsl", [](const fs::path&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path shaders = dir / "shaders";
        fs::remove_all(shaders);
        fs::copy(source, shaders);
        fs::remove(shaders / c.file);
        c.make(shaders / c.file);
        const BoundedResult r =
            RunBoundedProgram({SLOSH_BIN, "--headless", "--frames", "30", "--particles", "4096", "--size",
                               "90x200", "--screenshot", (dir / "s.png").string(), "--data-dir", data()},
                              {.seconds = 60, .memoryMiB = 2048}, {"SLOSH_SHADER_DIR=" + shaders.string()});
        EXPECT_TRUE(r.exited()) << "signal " << r.signal;
        EXPECT_EQ(r.code, 1) << r.out;
        const std::string shader = fs::path(c.file).stem().string();
        EXPECT_NE(r.out.find(c.file == std::string("color.glsl") ? "color.glsl" : "shader " + shader),
                  std::string::npos)
            << r.out;
        EXPECT_FALSE(fs::exists(dir / "s.png")) << "no picture passed off as good";
    }
}

// An empty --data-dir is refused instead of quietly meaning the user's own default folder.
TEST_F(CliBadInputTest, AnEmptyDataFolderIsRefused) {
    const fs::path home = dir / "home";
    const BoundedResult r = RunBoundedProgram(
        {SLOSH_BIN, "--headless", "--frames", "2", "--particles", "4096", "--data-dir", ""},
        {.seconds = 60, .memoryMiB = 2048}, {"XDG_DATA_HOME=" + home.string(), "HOME=" + home.string()});
    EXPECT_TRUE(r.exited()) << "signal " << r.signal;
    EXPECT_NE(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("--data-dir"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(home)) << "nothing is read or made in the default folder";
}

// A store the run cannot use says so in one line, and a damaged one is set aside with one line;
// either way the run goes on.
TEST_F(CliBadInputTest, AStoreThatCannotBeUsedIsReportedOnce) {
    const struct {
        const char* name;
        std::function<void(const fs::path& store)> plant;
        const char* says;
    } cases[] = {
        {"damaged", [](const fs::path& s) { std::ofstream(s) << "not a database at all"; }, "set aside"},
        {"a dangling link", [this](const fs::path& s) { fs::create_symlink(dir / "nowhere/store", s); },
         "cannot save to"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data());
        fs::create_directories(data());
        c.plant(fs::path(data()) / "store.sqlite3");
        const BoundedResult r =
            slosh({"--headless", "--frames", "30", "--particles", "4096", "--data-dir", data()});
        EXPECT_TRUE(r.exited()) << "signal " << r.signal;
        EXPECT_EQ(r.code, 0) << r.out;
        size_t n = 0;
        for (size_t p = r.out.find(c.says); p != std::string::npos; p = r.out.find(c.says, p + 1)) ++n;
        EXPECT_EQ(n, 1u) << r.out;
    }
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

// Values that once ran for ever, ate all memory or printed nonsense are refused at once.
TEST_F(CliBadInputTest, AbsurdValuesAreRefusedQuickly) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--size", "16384x16384"}, "8192"},
        {{"--size", "8192x8192"}, "8192"},
        {{"--script", "/dev/zero"}, "not a regular file"},
        {{"--frames", "0"}, "at least 1"},
        {{"--dpi", "NaN"}, "--dpi"},
        {{"--dpi", "inf"}, "--dpi"},
        {{"--particles", ""}, "--particles"},
        {{"--particles", "5000"}, "--particles"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        std::vector<std::string> args = {"--headless", "--frames", "2", "--data-dir", data()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const BoundedResult r = slosh(args, {.seconds = 30, .memoryMiB = 1024});
        EXPECT_TRUE(r.exited()) << "signal " << r.signal;
        EXPECT_NE(r.code, 0);
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_LT(r.out.size(), 400u) << "one short message, not a page";
    }
}

// A closed terminal (SIGHUP) ends the run the way the app quits: the preferences are saved.
TEST_F(CliBadInputTest, HangUpSavesLikeTerminate) {
    for (const int sig : {SIGHUP, SIGTERM}) {
        SCOPED_TRACE(strsignal(sig));
        fs::remove_all(data());
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            alarm(60);
            const int devnull = ::open("/dev/null", O_WRONLY);
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
            const std::string d = data();
            execl(SLOSH_BIN, SLOSH_BIN, "--headless", "--particles", "4096", "--data-dir", d.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        // The store appears once the managers are made, after the signal handlers.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!fs::exists(data() + "/store.sqlite3") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(pid, sig);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
        const BoundedResult dump = slosh({"--dump-prefs", "--data-dir", data()});
        ASSERT_EQ(dump.code, 0) << dump.out;
        EXPECT_EQ(nlohmann::json::parse(dump.out, nullptr, false).value("LchCnt", -1), 1) << dump.out;
    }
}

// The thumbnail tool has a real command line: --help is help, not an output folder.
// The tool makes the folders it is told to write into, and says which one it cannot make before
// it renders anything.
TEST(ThumbnailToolTest, FoldersAreMadeOrTheRunSaysWhy) {
    const fs::path dir = fs::temp_directory_path() / ("slosh_thumbs_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    { std::ofstream(dir / "plain_file") << "x"; }
    const std::string out = (dir / "new/thumbs").string();
    BoundedResult r =
        RunBoundedProgram({SLOSH_THUMBNAILS_BIN, out, "--frames", "2"}, {.seconds = 120, .memoryMiB = 2048});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(fs::exists(out + "/thumb_Water.png")) << "a folder that was not there is made";
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{(dir / "plain_file/thumbs").string()},
                                               {out, "--shots", (dir / "plain_file/shots").string()},
                                               {out, "--sheet", (dir / "plain_file/sheet.png").string()}}) {
        std::vector<std::string> argv = {SLOSH_THUMBNAILS_BIN};
        argv.insert(argv.end(), args.begin(), args.end());
        argv.insert(argv.end(), {"--frames", "2"});
        r = RunBoundedProgram(argv, {.seconds = 60, .memoryMiB = 2048});
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.out.find("cannot make the folder " + (dir / "plain_file").string()), std::string::npos)
            << r.out;
    }
    fs::remove_all(dir);
}

TEST(ThumbnailToolTest, HelpIsHelpAndBadArgumentsAreRefused) {
    BoundedResult r = RunBoundedProgram({SLOSH_THUMBNAILS_BIN, "--help"}, {.seconds = 30, .memoryMiB = 1024});
    EXPECT_EQ(r.code, 0) << r.out;
    for (const char* word : {"output", "--frames", "--shots", "--sheet"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word << " in " << r.out;
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{SLOSH_THUMBNAILS_BIN},
                                               {SLOSH_THUMBNAILS_BIN, "out", "--frames"},
                                               {SLOSH_THUMBNAILS_BIN, "out", "--nope", "1"}}) {
        r = RunBoundedProgram(args, {.seconds = 30, .memoryMiB = 1024});
        EXPECT_EQ(r.code, 2) << r.out;
    }
}

}  // namespace
