#include "render/matcap_library.h"

#include "fluid/default_matcap.h"
#include "platform/storage/resources.h"

#include <map>
#include <optional>

namespace {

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
        if (auto bytes = pf::Resources::LoadBytes(name)) {
            img = pf::LoadImageMemory(*bytes);
            if (img && !img->empty()) pf::FlipRows(*img);  // the kernels read row 0 as v = 0
            else img.reset();
        }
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
