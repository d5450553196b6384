/*
 * Decodes pictures into RGBA8 and encodes them as PNG through stb, whose implementation is
 * compiled here. Both loaders ask for four channels and hand the raw result to TakeDecoded, which
 * copies and frees it. SavePng encodes in memory first, so the target file is touched only once
 * there is a whole PNG to write.
 */
#include "platform/gfx/image.h"

#include "platform/storage/file_io.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdio>
#include <cstring>

namespace pf {

Image Image::Filled(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(size_t(w) * h * 4);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = r;
        img.rgba[i + 1] = g;
        img.rgba[i + 2] = b;
        img.rgba[i + 3] = a;
    }
    return img;
}

// Takes over data on both paths: it is freed on refusal and after the copy, so callers must not
// use it again.
static std::optional<Image> TakeDecoded(unsigned char* data, int w, int h) {
    if (!data || w <= 0 || h <= 0) {
        stbi_image_free(data);
        return std::nullopt;
    }
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(data, data + size_t(w) * h * 4);
    stbi_image_free(data);
    return img;
}

std::optional<Image> LoadImageFile(const std::string& path) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    return TakeDecoded(data, w, h);
}

std::optional<Image> LoadImageMemory(std::span<const uint8_t> bytes, int maxSide) {
    // stb takes the length as an int, so a longer span must be refused before the casts below.
    if (bytes.empty() || bytes.size() > size_t(INT32_MAX)) return std::nullopt;
    int w = 0, h = 0, n = 0;
    if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n) || w > maxSide || h > maxSide)
        return std::nullopt;
    unsigned char* data = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n, 4);
    return TakeDecoded(data, w, h);
}

std::vector<uint8_t> EncodePng(const Image& img) {
    std::vector<uint8_t> out;
    // stb reads height rows of width * 4 bytes, so a shorter rgba would be read past its end.
    if (img.empty() || img.rgba.size() != size_t(img.width) * img.height * 4) return out;
    auto sink = [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        auto* p = static_cast<const uint8_t*>(data);
        v->insert(v->end(), p, p + size);
    };
    if (!stbi_write_png_to_func(sink, &out, img.width, img.height, 4, img.rgba.data(), img.width * 4))
        out.clear();
    return out;
}

bool SavePng(const std::string& path, const Image& img) {
    const std::vector<uint8_t> bytes = EncodePng(img);
    return !bytes.empty() && WriteFileAtomic(path, bytes, 0644);
}

void FlipRows(Image& img) {
    const size_t row = size_t(img.width) * 4;
    std::vector<uint8_t> tmp(row);
    // An odd middle row stays put: with height 5, rows 0 and 4 swap, then 1 and 3, and row 2 is
    // left alone.
    for (int y = 0; y < img.height / 2; ++y) {
        uint8_t* a = img.rgba.data() + y * row;
        uint8_t* b = img.rgba.data() + (img.height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

}  // namespace pf
