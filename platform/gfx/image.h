#pragma once
// CPU-side RGBA8 pictures: decoding (PNG, JPEG… through stb_image), PNG encoding and the few
// pixel operations the renderer and the asset tools share. No GL here, so tools link it alone.
// Rows are stored top row first; every pixel is four bytes r, g, b, a.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pf {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes

    static Image Filled(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
    bool empty() const { return width <= 0 || height <= 0; }
    uint8_t* pixel(int x, int y) { return rgba.data() + (size_t(y) * width + x) * 4; }
    const uint8_t* pixel(int x, int y) const { return rgba.data() + (size_t(y) * width + x) * 4; }
};

// Decoding fails quietly: nullopt for a missing file or bytes that are no picture.
std::optional<Image> LoadImageFile(const std::string& path);
// A picture wider or taller than maxSide is refused before it is decoded (a small file can
// claim a picture of gigabytes).
std::optional<Image> LoadImageMemory(std::span<const uint8_t> bytes, int maxSide = 16384);

// Writes with WriteFileAtomic: a crash never leaves half a PNG behind, and a target that is not a
// regular file (a planted link, a device node) is refused.
bool SavePng(const std::string& path, const Image& img);
std::vector<uint8_t> EncodePng(const Image& img);

void FlipRows(Image& img);

}  // namespace pf
