#include "platform/gfx/image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/storage/storage_test_support.h"

namespace {

namespace fs = std::filesystem;

std::string Text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A picture is written through a fresh, exclusively created temporary: links planted at the
// names a writer might use for its temporary, or at the target itself, are never written through.
TEST(SavePng, PlantedLinksAreNotWrittenThrough) {
    storage_test::TempDir dir;
    const std::string victim = dir / "victim";
    { std::ofstream(victim) << "precious"; }
    for (const char* planted : {"shot.png.tmp", "shot.png~", "shot.png.new"})
        fs::create_symlink(victim, dir / planted);
    const pf::Image img = pf::Image::Filled(4, 3, 10, 20, 30);

    ASSERT_TRUE(pf::SavePng(dir / "shot.png", img));
    EXPECT_EQ(Text(victim), "precious");
    EXPECT_FALSE(fs::is_symlink(dir / "shot.png"));
    const auto back = pf::LoadImageFile(dir / "shot.png");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->rgba, img.rgba);

    fs::create_symlink(victim, dir / "link.png");
    EXPECT_FALSE(pf::SavePng(dir / "link.png", img)) << "the target is a link";
    EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
    EXPECT_EQ(Text(victim), "precious");
    // Not a real device: a writer with the old fault would replace it for the whole machine.
    ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0600), 0);
    EXPECT_FALSE(pf::SavePng(dir / "fifo.png", img)) << "the target is a FIFO";
    EXPECT_TRUE(fs::is_fifo(dir / "fifo.png"));
}

}  // namespace
