// Writes every matcap texture into the folder given on the command line.
#include "tools/matcaps/matcap_styles.h"

#include <algorithm>
#include <cstdio>
#include <string>

// With --sheet FILE it also writes one picture of all of them side by side (for looking at).
int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--sheet")) {
        std::fprintf(stderr, "usage: slosh_matcaps <output folder> [--sheet <file.png>]\n");
        return 2;
    }
    const std::string dir = argv[1];
    constexpr int kSize = 256, kCols = 4;
    const auto outputs = matcaps::AllOutputs();
    const int rows = int(outputs.size() + kCols - 1) / kCols;
    pf::Image sheet = pf::Image::Filled(kCols * kSize, rows * kSize, 40, 40, 40);
    int failed = 0;
    for (size_t i = 0; i < outputs.size(); ++i) {
        pf::Image img = matcaps::Render(*outputs[i].style, outputs[i].soft, kSize);
        if (!pf::SavePng(dir + "/" + outputs[i].name + ".png", img)) {
            std::fprintf(stderr, "slosh_matcaps: cannot write %s\n", outputs[i].name.c_str());
            ++failed;
        }
        const int ox = int(i % kCols) * kSize, oy = int(i / kCols) * kSize;
        for (int y = 0; y < kSize; ++y)
            std::copy(img.pixel(0, y), img.pixel(0, y) + kSize * 4, sheet.pixel(ox, oy + y));
    }
    if (argc == 4 && !pf::SavePng(argv[3], sheet)) ++failed;
    return failed ? 1 : 0;
}
