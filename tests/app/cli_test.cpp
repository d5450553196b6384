// Runs the built program in a private data folder.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/storage/key_value_store.h"
#include "platform/storage/storage_test_support.h"
#include "slosh/build_settings.h"
#include "support/run_program.h"
#include "tools/sheet_server/sheet_server.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using RunResult = ProgramRun;

// `args` is pasted unquoted into a command line, so callers put quotes around paths themselves.
// Error output is dropped, leaving only standard output in `out`, which the JSON checks parse.
// Tests that look for error messages call RunProgram directly with 2>&1.
RunResult RunSlosh(const std::string& args) {
    return RunProgram(std::string("'") + SLOSH_BIN + "' " + args + " 2>/dev/null");
}

// Each test gets its own folder, named from the process id and the test name, so tests running
// side by side do not share a store.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("slosh_cli_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears leftovers but does not create the folder: the program has to make it, and a test
        // that puts a file there first must create it itself.
        std::filesystem::remove_all(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dataDir() const { return "--data-dir '" + dir.string() + "'"; }
    std::filesystem::path dir;
};

}  // namespace

TEST_F(CliTest, HelpListsTheOptions) {
    // Help must go to standard output, as RunSlosh discards the error stream.
    const RunResult r = RunSlosh("--help");
    EXPECT_EQ(r.code, 0);
    for (const char* opt : {"--help", "--headless", "--frames", "--seed", "--data-dir", "--dump-prefs",
                            "--lang", "--sheet-host", "--dialog"})
        EXPECT_NE(r.out.find(opt), std::string::npos) << opt;
}

// Help reads as words: no parser type tags, the version, and the keys of a window.
TEST_F(CliTest, HelpIsPlainAndNamesTheKeys) {
    const RunResult help = RunSlosh("--help");
    for (const char* tag : {"->", "TEXT:", "INT:", "FLOAT:", " OR {", "INT in"})
        EXPECT_EQ(help.out.find(tag), std::string::npos) << tag << " in\n" << help.out;
    for (const char* words :
         {"--version", "--gl desktop|es", "--orientation 1..4", "Keys in a window", "F12", "F1"})
        EXPECT_NE(help.out.find(words), std::string::npos) << words;
    // Compared as a whole, so one extra line on standard output would fail it.
    const RunResult version = RunSlosh("--version");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, std::string("slosh ") + slosh::build::kAppVersion + "\n");
}

// A mistake is answered in words that say how to put it right.
TEST_F(CliTest, MistakesAreAnsweredPlainly) {
    // The last case ends in a newline straight after the option name: nothing is close to
    // --zzzzzz, so no "did you mean" may follow it.
    const struct {
        const char *args, *says;
    } cases[] = {
        {"--frame 3", "unknown option --frame; did you mean --frames?"},
        {"--versoin", "did you mean --version?"},
        {"--headles --frames 2", "did you mean --headless?"},
        {"--gl vulkan", "--gl: expected desktop or es, not \"vulkan\""},
        {"--compute tpu", "--compute: expected cpu, gpu or auto, not \"tpu\""},
        {"--zzzzzz", "unknown option --zzzzzz\n"},
    };
    for (const auto& c : cases) {
        const RunResult r = RunProgram(std::string("'") + SLOSH_BIN + "' " + c.args + " 2>&1");
        EXPECT_NE(r.code, 0) << c.args;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << ":\n" << r.out;
        EXPECT_EQ(r.out.find("FAILED"), std::string::npos) << r.out;
    }
}

TEST_F(CliTest, BadArgumentsFail) {
    for (const char* args : {"--frames 0", "--frames x", "--seed -1", "--no-such-option", "--lang xx",
                             "--sheet-host ftp://example.org", "--sheet-host '-x'", "--dialog Nope"})
        EXPECT_NE(RunSlosh(args).code, 0) << args;
}

// A mistyped look is refused with the known ids and changes nothing; a look for one run is not
// remembered unless --save-content asks for it.
TEST_F(CliTest, ContentIsCheckedAndKeptForOneRunUnlessSaved) {
    const RunResult list = RunSlosh("--content list");
    EXPECT_EQ(list.code, 0);
    // The newline belongs to the search: it matches an id only at the end of a line, so a longer
    // id that merely starts with "Water" does not count.
    for (const char* id : {"Water\n", "Sapphire\n", "Lava\n"})
        EXPECT_NE(list.out.find(id), std::string::npos) << id;

    const RunResult typo = RunProgram(std::string("'") + SLOSH_BIN +
                                      "' --headless --frames 3 --content Sapphir " + dataDir() + " 2>&1");
    EXPECT_NE(typo.code, 0);
    // The closing quote matters: "Sapphir" alone would also be found inside the listed id
    // Sapphire, and the echoed value would go unchecked.
    EXPECT_NE(typo.out.find("Sapphir\""), std::string::npos) << typo.out;
    EXPECT_NE(typo.out.find("Sapphire"), std::string::npos) << "the known ids are listed: " << typo.out;
    EXPECT_EQ(RunSlosh("--dump-prefs " + dataDir()).code, 1) << "a refused run stores nothing";

    // Parsing without exceptions turns bad or empty output into a non-object, so a failed dump
    // reads "no record" and a record lacking the key reads "?". Neither can pass for a look's id.
    const auto stored = [&] {
        const RunResult dump = RunSlosh("--dump-prefs " + dataDir());
        const auto j = nlohmann::json::parse(dump.out, nullptr, false);
        return j.is_object() ? j.value("LastContID", std::string("?")) : std::string("no record");
    };
    // Lava has to be stored first: only then can the Sapphire run below show that it left the
    // stored value alone.
    ASSERT_EQ(RunSlosh("--headless --frames 30 --content Lava --save-content " + dataDir()).code, 0);
    EXPECT_EQ(stored(), "Lava");
    ASSERT_EQ(RunSlosh("--headless --frames 30 --content Sapphire " + dataDir()).code, 0);
    EXPECT_EQ(stored(), "Lava") << "a look for one run does not replace the stored one";
}

// A headless run that wants only its last picture draws only the last two seconds before it:
// drawing is what such a run costs, and nothing before that shows in the picture.
TEST_F(CliTest, AScreenshotRunDrawsOnlyTheFramesItsPictureNeeds) {
    // The picture goes into the data folder, which SetUp leaves absent, and a picture whose folder
    // is missing fails the run.
    std::filesystem::create_directories(dir);
    const std::string shot = (dir / "last.png").string();
    const RunResult r =
        RunSlosh("--headless --frames 600 --particles 4096 --size 180x400 --stats --screenshot '" + shot +
                 "' " + dataDir());
    ASSERT_EQ(r.code, 0);
    // The statistics are read from the last opening brace to the end of the output, so they must
    // be a flat object printed last; a nested object would make the cut start inside it.
    const auto j = nlohmann::json::parse(r.out.substr(r.out.rfind('{')), nullptr, false);
    ASSERT_TRUE(j.is_object()) << r.out;
    const int drawn = j.value("frames_drawn", -1);
    // At 60 frames a second the last two seconds are 120 frames, and the upper limit leaves two to
    // spare. The lower bound also fails a missing key, which reads as -1.
    EXPECT_GT(drawn, 60);
    EXPECT_LE(drawn, 2 * 60 + 2) << "of 600 frames";
    EXPECT_TRUE(std::filesystem::exists(shot));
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
        // If dumping counted as a launch, the second look after the first run would read 2 instead
        // of 1.
        for (int look = 0; look < 2; ++look) {  // dumping twice counts nothing
            const RunResult dump = RunSlosh("--dump-prefs " + dataDir());
            ASSERT_EQ(dump.code, 0);
            const auto j = nlohmann::json::parse(dump.out, nullptr, false);
            ASSERT_TRUE(j.is_object()) << dump.out;
            EXPECT_EQ(j.value("LchCnt", -1), launch) << dump.out;
        }
    }
}

TEST_F(CliTest, ARunDownloadsFromTheSheetHostAndKeepsTheTexts) {
    storage_test::TempDir tabs;
    std::filesystem::create_directories(tabs.path() + "/slosh");
    // The stored text is compared with this byte for byte, line endings included, hence the binary
    // mode when writing it.
    const std::string table = "Key,English,Japanese\r\nMain.Next,Onward,進む\r\n";
    std::ofstream(tabs.path() + "/slosh/0.csv", std::ios::binary) << table;
    // Doubled quotes are CSV escaping: the second cell reads {"Review":{"SpanDays":12}}.
    std::ofstream(tabs.path() + "/slosh/1.csv", std::ios::binary)
        << "AppSetting,\"{\"\"Review\"\":{\"\"SpanDays\"\":12}}\"\r\n";
    SheetServer server;
    // The server must be running before the program starts, since its url() goes on the command
    // line.
    ASSERT_TRUE(server.Start(tabs.path()));
    ASSERT_EQ(RunSlosh("--headless --frames 90 --particles 4096 --lang ja --sheet-host " + server.url() +
                       " " + dataDir())
                  .code,
              0);
    server.Stop();

    // Opened only after the run has exited, so the test reads what was really left on disk.
    pf::KeyValueStore store((dir / pf::KeyValueStore::kFileName).string());
    EXPECT_EQ(store.Get("Localization"), table);
    EXPECT_FALSE(store.Get(slosh::build::kBackupName).empty()) << "the settings backup was written";
}

TEST_F(CliTest, AScriptAnswersTheQuitQuestion) {
    std::filesystem::create_directories(dir);
    const std::string script = (dir / "answers.json").string();
    // Back at 1 s is answered no at 1.5 s, and back again at 2 s is answered yes at 2.5 s.
    std::ofstream(script)
        << R"({"events":[{"t":1,"type":"key","key":"back"},{"t":1.5,"type":"dialog","button":"no"},
                                           {"t":2,"type":"key","key":"back"},{"t":2.5,"type":"dialog","button":"yes"}]})";
    const RunResult r =
        RunSlosh("--headless --frames 600 --particles 4096 --stats --script '" + script + "' " + dataDir());
    ASSERT_EQ(r.code, 0);
    const auto j = nlohmann::json::parse(r.out.substr(r.out.rfind('{')), nullptr, false);
    ASSERT_TRUE(j.is_object()) << r.out;
    const int frames = j.value("frames", 600);
    // Quitting on the no would end the run near frame 90, below this bound of 120.
    EXPECT_GT(frames, 2 * 60) << "no does not quit";
    // The yes falls at frame 150 and the limit is 160. A missing "frames" key reads as 600 and
    // fails here.
    EXPECT_LT(frames, 2.5 * 60 + 10) << "yes quits the app a frame after the answer";
}
