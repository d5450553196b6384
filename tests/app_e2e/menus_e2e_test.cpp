// End to end through the real input path: the program runs headless with touch scripts, and what
// the menus did is read back from the stored preferences (--dump-prefs) of the same data folder,
// so every step also proves that it persisted across a relaunch:
//   1. open the looks, drag the list, pick the second look       -> LastContID
//   2. open the settings, drag the effects volume to 0, tap haptics, step the language, back
//                                                                -> VolSE 0, Haptic off, another
//                                                                   language; a later tap rings no
//                                                                   sound at all
//   3. relaunch in that language, reset to defaults, back         -> defaults again
// The settings page is photographed in both languages; its title must differ.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <nlohmann/json.hpp>

#include "support/run_program.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string kBin = SLOSH_BIN;
const std::string kScripts = SLOSH_TEST_SCRIPTS_DIR;

class MenusE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("slosh_menus_e2e_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The scripts give touches as fractions of the screen, so a small screen behaves as a phone.
    int Run(const std::string& args) {
        const std::string cmd = kBin +
                                " --headless --mute --seed 5 --particles 4096 --size 270x600 --data-dir '" +
                                (dir / "data").string() + "' " + args + " 2>&1";
        const ProgramRun r = RunProgram(cmd);
        if (r.code != 0) ADD_FAILURE() << cmd << "\n" << r.out;
        return r.code;
    }
    int Script(const std::string& name) {
        return Run("--frames 220 --script '" + kScripts + "/" + name + "'");
    }
    // Sound voices started by a late tap at the centre (the music left out).
    int VoicesOfATap(const std::string& dataDir) {
        const ProgramRun r =
            RunProgram(kBin +
                       " --headless --mute --no-music --seed 5 --particles 4096 --frames 120 --stats "
                       "--script '" +
                       kScripts + "/tap_center_late.json' --data-dir '" + dataDir + "' 2>/dev/null");
        const size_t at = r.out.rfind('{');
        auto j =
            nlohmann::json::parse(at == std::string::npos ? std::string() : r.out.substr(at), nullptr, false);
        return j.is_discarded() ? -1 : j.value("audio_voices_started", -1);
    }
    nlohmann::json Prefs() {
        const ProgramRun r =
            RunProgram(kBin + " --dump-prefs --data-dir '" + (dir / "data").string() + "' 2>/dev/null");
        auto j = nlohmann::json::parse(r.out, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << r.out;
        return j;
    }
    // Mean difference (0..255) of the top band of two pictures: the page title.
    double TitleDifference(const fs::path& a, const fs::path& b) {
        int w1, h1, w2, h2, n;
        unsigned char* p = stbi_load(a.c_str(), &w1, &h1, &n, 3);
        unsigned char* q = stbi_load(b.c_str(), &w2, &h2, &n, 3);
        double sum = 0;
        long count = 0;
        if (p && q && w1 == w2 && h1 == h2) {
            for (int y = 0; y < h1 / 14; ++y)
                for (int x = 0; x < w1 / 2; ++x)
                    for (int c = 0; c < 3; ++c, ++count) {
                        const size_t i = (size_t(y) * w1 + x) * 3 + c;
                        sum += std::abs(int(p[i]) - int(q[i]));
                    }
        }
        stbi_image_free(p);
        stbi_image_free(q);
        return count ? sum / double(count) : -1.0;
    }
    fs::path dir;
};

TEST_F(MenusE2ETest, PickALookThenChangeAndResetSettingsAndEveryStepPersists) {
    ASSERT_EQ(Script("menu_pick_look.json"), 0);
    nlohmann::json p = Prefs();
    EXPECT_EQ(p.value("LastContID", ""), "Lava") << "the second look of the first pack";

    ASSERT_EQ(Script("menu_settings_change.json"), 0);
    p = Prefs();
    EXPECT_EQ(p.value("VolSE", 1.f), 0.f);
    EXPECT_EQ(p.value("Haptic", true), false);
    const std::string lang = p.value("Lang", "");
    EXPECT_FALSE(lang.empty());
    EXPECT_NE(lang, "English");
    EXPECT_EQ(p.value("LastContID", ""), "Lava") << "kept from the run before";
    EXPECT_EQ(VoicesOfATap((dir / "data").string()), 0) << "effects at 0: the tap makes no ring";
    EXPECT_GT(VoicesOfATap((dir / "fresh").string()), 0) << "while at the default volume it rings";

    const fs::path changed = dir / "changed.png", reset = dir / "reset.png";
    // By frame 60 the loading screen has faded out (it takes about 50 frames headless).
    ASSERT_EQ(Run("--frames 60 --menu settings --screenshot '" + changed.string() + "'"), 0);
    ASSERT_EQ(Script("menu_settings_reset.json"), 0);
    p = Prefs();
    EXPECT_EQ(p.value("Haptic", false), true);
    EXPECT_EQ(p.value("VolSE", 0.f), 1.f);
    EXPECT_NE(p.value("Lang", ""), lang) << "back to the system language";
    ASSERT_EQ(Run("--frames 60 --menu settings --screenshot '" + reset.string() + "'"), 0);
    // The same settings page in the same language draws the same pixels (difference 0); a title
    // in another language, even one as short as "Ajustes", moves the band by over a level.
    EXPECT_GT(TitleDifference(changed, reset), 0.5) << "the title is written in another language";
}

}  // namespace
