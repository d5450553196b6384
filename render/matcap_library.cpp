/*
 * Turns matcap names into pixels for two readers, the fluid's CPU resolver and a GL texture.
 * FindMatcapImage decodes a name on its first lookup and keeps the result in a map, and the
 * resolver returns a view that borrows those pixels. MakeMatcapTexture asks ResolveMatcap instead
 * of the map, so it also gets what the resolver side supplies for a name without a picture.
 */
#include "render/matcap_library.h"

#include "fluid/default_matcap.h"
#include "platform/gfx/texture.h"
#include "platform/storage/resources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace {

// An empty optional marks a name that failed, so its load and stderr line are not repeated. Nodes
// of a std::map stay in place, so image pointers handed out earlier survive later insertions.
std::map<std::string, std::optional<pf::Image>, std::less<>>& cache() {
    static std::map<std::string, std::optional<pf::Image>, std::less<>> c;
    return c;
}

}  // namespace

const pf::Image* FindMatcapImage(const std::string& name) {
    if (name.empty()) return nullptr;
    auto& c = cache();
    auto it = c.find(name);
    if (it == c.end()) {
        std::optional<pf::Image> img;
        if (auto bytes = pf::Resources::LoadBytes(name, MAX_MATCAP_FILE_BYTES)) {
            img = pf::LoadImageMemory(*bytes, MAX_MATCAP_SIDE);
            if (img && !img->empty())
                pf::FlipRows(*img);  // the kernels read row 0 as v = 0
            else
                img.reset();
        }
        // A look without its matcap falls back to the default one; whoever made it needs to know.
        if (!img)
            std::fprintf(stderr,
                         "slosh: matcap %s: missing, not a picture, over %d pixels a side or over %d MiB; "
                         "left out\n",
                         name.c_str(), MAX_MATCAP_SIDE, int(MAX_MATCAP_FILE_BYTES >> 20));
        it = c.emplace(name, std::move(img)).first;
    }
    return it->second ? &*it->second : nullptr;
}

void InstallMatcapResolver() {
    SetMatcapResolver([](const std::string& name) {
        const pf::Image* img = FindMatcapImage(name);
        if (!img) return pf::TextureView{};
        return pf::TextureView{img->width, img->height, pf::TexelFormat::RGBA8, img->rgba.data(), true, 1};
    });
}

std::shared_ptr<pf::Texture> MakeMatcapTexture(const std::string& name) {
    const pf::TextureView v = ResolveMatcap(name);
    if (!v.pixels || v.width <= 0 || v.height <= 0 || v.format != pf::TexelFormat::RGBA8) return nullptr;
    // The view's rows go bottom first; the texture wants them top first.
    const size_t row = size_t(v.width) * 4;
    std::vector<uint8_t> top(row * size_t(v.height));
    const auto* src = static_cast<const uint8_t*>(v.pixels);
    // Row y takes source row height - 1 - y: with 4 rows, row 0 comes from row 3 and row 3 from
    // row 0.
    for (int y = 0; y < v.height; ++y)
        std::memcpy(&top[row * size_t(y)], src + row * size_t(v.height - 1 - y), row);
    pf::TextureOptions opt;
    opt.format = v.srgb ? pf::TextureFormat::SRGB8_A8 : pf::TextureFormat::RGBA8;
    return pf::Texture::FromRGBA8(v.width, v.height, top.data(), opt);
}
