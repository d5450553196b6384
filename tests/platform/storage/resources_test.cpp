/*
 * Checks how resource names without extensions are looked up in an ordered list of root folders.
 * The fixture fills two roots and a third folder outside them, then installs the roots globally.
 * The tests load by name, try names that would escape, and list a folder merged from both roots.
 */
#include "platform/storage/resources.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/storage/storage_test_support.h"

namespace {

using storage_test::TempDir;

// Creates missing parent folders first, because opening a file for writing does not create them.
void put(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    storage_test::WriteAll(path, std::vector<uint8_t>(text.begin(), text.end()));
}

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        put(generated / "DefaultSetting.bytes", "generated");
        // Shared exists in both roots with different extensions and texts, so the loaded text
        // shows which root answered.
        put(generated / "Shared.txt", "from generated");
        put(source / "Shared.json", "from source");
        put(source / "Localization.csv", "key,English");
        put(source / "Contents/Pack02.json", "p2");
        put(source / "Contents/Pack01.json", "p1");
        put(generated / "Contents/Pack03.json", "p3");
        put(source / "Contents/.hidden", "no");
        put(source / "exact", "no extension");
        put(outside.path() + "/secret.txt", "outside");
        pf::Resources::SetRoots({generated.path(), source.path()});
    }
    // The roots are global state; leaving them would point later tests at folders that no longer
    // exist.
    void TearDown() override { pf::Resources::SetRoots(pf::Resources::DefaultRoots()); }

    TempDir generated, source, outside;
};

TEST_F(ResourcesTest, NamesResolveAcrossRootsInOrder) {
    EXPECT_EQ(pf::Resources::LoadText("Localization"), "key,English");
    EXPECT_EQ(pf::Resources::LoadText("Shared"), "from generated") << "earlier roots win";
    EXPECT_EQ(pf::Resources::LoadText("Contents/Pack01"), "p1");
    EXPECT_EQ(pf::Resources::LoadText("exact"), "no extension");
    EXPECT_EQ(pf::Resources::LoadText("Localization.csv"), "key,English");
    const auto bytes = pf::Resources::LoadBytes("DefaultSetting");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "generated");
    EXPECT_FALSE(pf::Resources::LoadText("Local").has_value()) << "a prefix of a name is not the name";
    EXPECT_FALSE(pf::Resources::LoadText("Missing").has_value());
}

TEST_F(ResourcesTest, NamesCannotLeaveTheRoots) {
    // The temporary folders are siblings, so going up one level from either root and into this
    // folder's name would reach secret.txt if the name were accepted.
    const std::string rel = "../" + std::filesystem::path(outside.path()).filename().string() + "/secret";
    for (const std::string& name :
         {rel, outside.path() + "/secret.txt", std::string("Contents/../Shared"), std::string("./Shared"),
          std::string("Contents//Pack01"), std::string("Contents\\Pack01"), std::string("Sha\0red", 7),
          std::string()}) {
        // The check and the loader are tested separately, so a loader that skipped the check would
        // still be caught.
        EXPECT_FALSE(pf::Resources::IsSafeName(name)) << name;
        EXPECT_FALSE(pf::Resources::LoadBytes(name).has_value()) << name;
    }
}

TEST_F(ResourcesTest, ListMergesRootsSortedWithoutHiddenFiles) {
    // Pack03 comes from the first root and Pack02 was written before Pack01, so neither root order
    // nor creation order would give this result.
    EXPECT_EQ(pf::Resources::List("Contents"),
              (std::vector<std::string>{"Contents/Pack01", "Contents/Pack02", "Contents/Pack03"}));
    EXPECT_TRUE(pf::Resources::List("../").empty());
}

}  // namespace
