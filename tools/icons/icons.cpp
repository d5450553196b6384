// Renders the program's icon from one of its own looks and writes it at the sizes desktops ask
// for, in the hicolor theme's layout:
//
//   slosh_icons <output folder> [--look ID] [--frames N]
//
// writes <output>/<s>x<s>/apps/slosh.png for s in 16 24 32 48 64 128 256 512. The look runs
// headless on a square screen with few, large beads (so they still read at 32 pixels), and the
// picture gets the rounded square of an app icon, its corners transparent. Without GL the icon is
// the look's background colour in that shape, so the build goes on.
#include "tools/thumbnails/picture_ops.h"

#include "contents/cont_setting.h"
#include "contents/content_m.h"
#include "platform/gfx/image.h"
#include "render/look_world.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int kRender = 512;
constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};
constexpr float kCorner = 0.22f;  // corner radius, of the side

pf::Image RenderLook(const std::string& id, int frames) {
    LookWorld world({.width = kRender, .height = kRender, .particles = 4096, .content = id});
    world.Run(frames - 1);
    if (world.hasRenderer()) return world.Capture();
    std::fprintf(stderr, "slosh_icons: no GL (%s); a flat icon\n", world.error().c_str());
    const ContSetting* cs = world.parts().content ? world.parts().content->Selected() : nullptr;
    const pf::Rgba c = cs ? cs->m_BGColor : pf::Rgba(0.2f, 0.3f, 0.6f, 1.f);
    auto b = [](float v) { return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    return pf::Image::Filled(kRender, kRender, b(c.r), b(c.g), b(c.b));
}

// Alpha of a rounded square, a pixel wide edge so the downscaled corners stay smooth.
void RoundCorners(pf::Image& img) {
    const float r = kCorner * float(img.width), half = float(img.width) * 0.5f;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const float dx = std::max(0.f, std::fabs(float(x) + 0.5f - half) - (half - r));
            const float dy = std::max(0.f, std::fabs(float(y) + 0.5f - half) - (half - r));
            const float inside = std::clamp(r - std::hypot(dx, dy) + 0.5f, 0.f, 1.f);
            img.pixel(x, y)[3] = uint8_t(std::lround(inside * 255.f));
        }
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, look = "Rainbow";
    int frames = 150;
    CLI::App cli{"Renders the program's icon from a look at every desktop size.", "slosh_icons"};
    cli.add_option("output", out, "Folder of the icon theme (<s>x<s>/apps/slosh.png)")
        ->required()
        ->type_name("DIR");
    cli.add_option("--look", look, "Content id of the look");
    cli.add_option("--frames", frames, "Frames the look runs before its picture")
        ->check(CLI::Range(2, 100000));
    CLI11_PARSE(cli, argc, argv);

    pf::Image icon = RenderLook(look, frames);
    RoundCorners(icon);
    int failed = 0;
    for (const int s : kSizes) {
        const std::string dir = out + "/" + std::to_string(s) + "x" + std::to_string(s) + "/apps";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        const pf::Image sized = s == kRender ? icon : thumbs::Downscale(icon, s, s);
        if (!pf::SavePng(dir + "/slosh.png", sized)) {
            std::fprintf(stderr, "slosh_icons: cannot write %s/slosh.png\n", dir.c_str());
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
