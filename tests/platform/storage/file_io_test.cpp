#include "platform/storage/file_io.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "platform/storage/storage_test_support.h"

namespace {

using storage_test::FilesStartingWith;
using storage_test::TempDir;

TEST(FileIoTest, WriteCreatesAndReplacesWithoutLeavingTemporaries) {
    TempDir dir;
    const std::string path = dir / "record.bin";
    const std::vector<uint8_t> first = {0, 1, 2, 255, 0};
    ASSERT_TRUE(pf::WriteFileAtomic(path, first));
    EXPECT_EQ(pf::ReadFile(path), first);

    ASSERT_TRUE(pf::WriteFileAtomic(path, std::string_view("second")));
    EXPECT_EQ(pf::ReadTextFile(path), "second");

    ASSERT_TRUE(pf::WriteFileAtomic(path, std::span<const uint8_t>{}));
    EXPECT_EQ(pf::ReadFile(path), std::vector<uint8_t>{});
    EXPECT_EQ(FilesStartingWith(dir.path(), "record.bin"), std::vector<std::string>{"record.bin"});
}

TEST(FileIoTest, FailuresAreReportedNotThrown) {
    TempDir dir;
    EXPECT_FALSE(pf::ReadFile(dir / "missing").has_value());
    EXPECT_FALSE(pf::ReadFile(dir.path()).has_value()) << "a folder is not a file";
    EXPECT_FALSE(pf::WriteFileAtomic(dir / "no/such/folder/file", std::string_view("x")));
    EXPECT_FALSE(pf::WriteFileAtomic(dir.path() + "/", std::string_view("x")));
    // The target is a folder: the rename fails, and the temporary is cleaned up.
    std::filesystem::create_directory(dir / "taken");
    std::filesystem::create_directory(dir / "taken/child");
    EXPECT_FALSE(pf::WriteFileAtomic(dir / "taken", std::string_view("x")));
    EXPECT_EQ(FilesStartingWith(dir.path(), "taken"), std::vector<std::string>{"taken"});
}

// Only a regular file is ever replaced: a link planted at the target or a FIFO (standing for a
// device node; a real one would be replaced for the whole machine if the fault came back) stays
// as it was, and so does whatever a link points at.
TEST(FileIoTest, TargetsThatAreNotRegularFilesAreRefused) {
    TempDir dir;
    const std::string victim = dir / "victim";
    ASSERT_TRUE(pf::WriteFileAtomic(victim, std::string_view("precious")));
    std::filesystem::create_symlink(victim, dir / "link");
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    for (const std::string& target : {dir / "link", dir / "dangling", dir / "fifo"}) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(pf::WriteFileAtomic(target, std::string_view("overwritten")));
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "dangling"));
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo"));
    EXPECT_EQ(pf::ReadTextFile(victim), "precious");
    // Only the planted entries and the victim: no temporary was left behind.
    EXPECT_EQ(FilesStartingWith(dir.path(), "").size(), 4u);
}

TEST(FileIoTest, FolderOf) {
    EXPECT_EQ(pf::FolderOf("/a/b/c.txt"), "/a/b");
    EXPECT_EQ(pf::FolderOf("/c.txt"), "/");
    EXPECT_EQ(pf::FolderOf("c.txt"), ".");
}

}  // namespace
