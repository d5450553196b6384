// Renders every shipped content the way the app shows it and writes its menu thumbnail.
//
//   slosh_thumbnails <output folder> [--frames N] [--shots DIR] [--sheet FILE.png]
//
// Each content runs headless on a square screen for N frames (default 150: the fluid has settled),
// then one frame is drawn: the thumbnail (thumb_<id>.png, 256 x 256) shows the whole look, every
// band of it, as the menu's disc is round and the fluid fills the square box from top to bottom.
// --shots also runs each content on a 1080 x 2400 phone and keeps that screen as <id>.png (and a
// 1:1 detail, <id>_detail.png); --sheet puts those side by side, scaled down, into one contact
// sheet. Without a GL device every picture is the content's background colour, so the build goes
// on.
#include "tools/thumbnails/picture_ops.h"

#include "contents/cont_setting.h"
#include "contents/content_m.h"
#include "platform/gfx/image.h"
#include "render/look_world.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

struct Args {
    std::string out, shots, sheet;
    int frames = 150;
};

// 0 to go on; otherwise the exit code (0 after --help, 2 for a bad command line).
int Parse(int argc, char** argv, Args& a) {
    CLI::App cli{"Renders every shipped content and writes its menu thumbnail.", "slosh_thumbnails"};
    cli.add_option("output", a.out, "Folder of the thumbnails (thumb_<id>.png)")
        ->required()
        ->type_name("DIR");
    cli.add_option("--frames", a.frames, "Frames each content runs before its picture")
        ->check(CLI::Range(2, 100000));
    cli.add_option("--shots", a.shots, "Also keep each full screen and a detail in DIR")->type_name("DIR");
    cli.add_option("--sheet", a.sheet, "Also write a contact sheet of all screens")->type_name("FILE.png");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = cli.exit(e);
        return code == 0 ? -1 : 2;
    }
    return 0;
}

pf::Image Flat(pf::Rgba c, int w, int h) {
    auto b = [](float v) { return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    return pf::Image::Filled(w, h, b(c.r), b(c.g), b(c.b));
}

// One content after `frames` frames on a w x h screen (its background colour without GL).
pf::Image Render(const std::string& id, int w, int h, int frames, bool& warned) {
    LookWorld world({.width = w, .height = h, .particles = 8192, .content = id});
    world.Run(frames - 1);
    if (world.hasRenderer()) return world.Capture();
    if (!warned)
        std::fprintf(stderr, "slosh_thumbnails: no GL (%s); flat thumbnails\n", world.error().c_str());
    warned = true;
    const ContSetting* cs = world.parts().content ? world.parts().content->Selected() : nullptr;
    return Flat(cs ? cs->m_BGColor : pf::Rgba(0.5f, 0.5f, 0.5f, 1.f), w, h);
}

// Makes `dir` and the folders above it; false, having said why, when it cannot.
bool MakeFolder(const std::string& dir) {
    if (dir.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!ec && std::filesystem::is_directory(dir, ec)) return true;
    std::fprintf(stderr, "slosh_thumbnails: cannot make the folder %s (%s)\n", dir.c_str(),
                 ec ? ec.message().c_str() : "a file of that name is in the way");
    return false;
}

bool Save(const std::string& path, const pf::Image& img) {
    if (pf::SavePng(path, img)) return true;
    std::fprintf(stderr, "slosh_thumbnails: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    if (const int r = Parse(argc, argv, args); r != 0) return r < 0 ? 0 : r;
    // Every folder is made before the first content renders: a mistyped path fails at once.
    const std::string sheetDir = std::filesystem::path(args.sheet).parent_path().string();
    if (!MakeFolder(args.out) || !MakeFolder(args.shots) || !MakeFolder(sheetDir)) return 1;
    constexpr int kW = 1080, kH = 2400, kSquare = 768, kThumb = 256;
    const std::vector<std::string> ids = ShippedContentIds();
    std::vector<pf::Image> screens;
    int failed = 0;
    bool warned = false;
    for (const std::string& id : ids) {
        const pf::Image square = Render(id, kSquare, kSquare, args.frames, warned);
        const pf::Image thumb = thumbs::Downscale(square, kThumb, kThumb);
        if (!Save(args.out + "/thumb_" + id + ".png", thumb)) ++failed;
        if (args.shots.empty() && args.sheet.empty()) continue;
        const pf::Image screen = Render(id, kW, kH, args.frames, warned);
        if (!args.shots.empty()) {
            if (!Save(args.shots + "/" + id + ".png", screen)) ++failed;
            // A 1:1 detail from the middle, to judge the beads themselves.
            if (!Save(args.shots + "/" + id + "_detail.png",
                      thumbs::Crop(screen, kW / 4, kH / 2, kW / 2, kW / 2)))
                ++failed;
        }
        if (!args.sheet.empty()) screens.push_back(thumbs::Downscale(screen, kW / 4, kH / 4));
    }
    if (!args.sheet.empty() && !Save(args.sheet, thumbs::ContactSheet(screens, 5, 8))) ++failed;
    return failed ? 1 : 0;
}
