// A matcap is a small picture: one that claims a huge size (a 30000×30000 PNG is a few MB of file
// and gigabytes of pixels) is refused before it is decoded and named on stderr; a real one loads.
#include "render/matcap_library.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/gfx/image.h"
#include "platform/storage/resources.h"

namespace {

namespace fs = std::filesystem;

void put32(std::string& s, uint32_t v) {
    for (int i = 3; i >= 0; --i) s += char((v >> (8 * i)) & 0xff);
}

// The start of a PNG whose header says w × h (the pixels never come).
std::string pngHeader(uint32_t w, uint32_t h) {
    std::string s = "\x89PNG\r\n\x1a\n";
    put32(s, 13);
    s += "IHDR";
    put32(s, w);
    put32(s, h);
    s += std::string("\x08\x06\x00\x00\x00", 5);
    put32(s, 0);  // the checksum is not what is tested
    return s;
}

TEST(MatcapLimits, AHugePictureIsLeftOutAndASmallOneLoads) {
    const fs::path root = fs::temp_directory_path() / ("slosh_matcap_limits_" + std::to_string(::getpid()));
    fs::create_directories(root / "matcaps");
    std::ofstream(root / "matcaps/huge.png", std::ios::binary) << pngHeader(30000, 30000);
    const std::vector<uint8_t> small = pf::EncodePng(pf::Image::Filled(8, 8, 200, 100, 50, 255));
    std::ofstream(root / "matcaps/small.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(small.data()), std::streamsize(small.size()));
    pf::Resources::SetRoots({root.string()});

    ::testing::internal::CaptureStderr();
    const pf::Image* huge = FindMatcapImage("matcaps/huge");
    const pf::Image* ok = FindMatcapImage("matcaps/small");
    const std::string err = ::testing::internal::GetCapturedStderr();
    pf::Resources::SetRoots(pf::Resources::DefaultRoots());
    fs::remove_all(root);

    EXPECT_EQ(huge, nullptr);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->width, 8);
    EXPECT_NE(err.find("matcap matcaps/huge"), std::string::npos) << err;
    EXPECT_NE(err.find("left out"), std::string::npos) << err;
    EXPECT_EQ(err.find("small"), std::string::npos) << err;
}

}  // namespace
