/*
 * Checks how the folder for stored data is chosen and created. The default is worked out from HOME
 * and XDG_DATA_HOME, while a path set by the caller takes its place. Both variables belong to the
 * whole process, so the fixture saves them before a test and puts them back afterwards. The tests
 * with real folders work inside a temporary one.
 */
#include "platform/storage/data_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "platform/storage/storage_test_support.h"

namespace {

using storage_test::TempDir;

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        saveEnv("HOME", home);
        saveEnv("XDG_DATA_HOME", xdg);
    }
    void TearDown() override {
        restoreEnv("HOME", home);
        restoreEnv("XDG_DATA_HOME", xdg);
        pf::DataFolder::SetPath("");
    }
    static void saveEnv(const char* n, std::optional<std::string>& slot) {
        // An unset variable leaves the slot empty, so it can later be told apart from one set to
        // an empty text. The value is copied, as setenv may invalidate the pointer.
        if (const char* v = std::getenv(n)) slot = v;
    }
    static void restoreEnv(const char* n, const std::optional<std::string>& slot) {
        if (slot)
            setenv(n, slot->c_str(), 1);
        else
            unsetenv(n);
    }
    std::optional<std::string> home, xdg;
};

TEST_F(DataFolderTest, DefaultFollowsXdgOnlyWhenAbsolute) {
    // A fixed HOME makes the expected paths independent of the machine. A relative XDG path is
    // passed over in favour of the one below HOME.
    setenv("HOME", "/home/someone", 1);
    struct Case {
        const char* xdg;
        const char* expected;
    } cases[] = {
        {"/var/xdg", "/var/xdg/slosh"},
        {"relative/xdg", "/home/someone/.local/share/slosh"},
        {"", "/home/someone/.local/share/slosh"},
        {nullptr, "/home/someone/.local/share/slosh"},
    };
    for (const Case& c : cases) {
        if (c.xdg)
            setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            unsetenv("XDG_DATA_HOME");
        pf::DataFolder::SetPath("");
        EXPECT_EQ(pf::DataFolder::Path(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST_F(DataFolderTest, SetPathIsCreatedOnDemandAsPrivateFolder) {
    TempDir dir;
    const std::string target = dir / "deep/er/slosh";
    const uint64_t gen = pf::DataFolder::generation();
    // Trailing slashes are stripped, so the path compares equal to the plain target.
    pf::DataFolder::SetPath(target + "//");
    EXPECT_GT(pf::DataFolder::generation(), gen);
    EXPECT_EQ(pf::DataFolder::Path(), target);
    EXPECT_FALSE(std::filesystem::exists(target)) << "asking for the path does not create it";

    // Asking for a file inside the folder is what creates it, with its missing parents.
    EXPECT_EQ(pf::DataFolder::File("prefs.bin"), target + "/prefs.bin");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Masks the bits for group and others: mode 0700 gives 0, whereas 0755 would give 055.
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(DataFolderTest, EnsureFailsWhereAFileIsInTheWay) {
    TempDir dir;
    storage_test::WriteAll(dir / "file", {'x'});
    // A regular file cannot have a subfolder, so creation must fail and be reported.
    pf::DataFolder::SetPath(dir / "file/sub");
    EXPECT_FALSE(pf::DataFolder::Ensure());
}

}  // namespace
