// The default font's faces where the program carries its own (the browser build): a Latin face
// and one CJK face per region in /fonts of the packed files, each cut down to the characters of
// the shipped texts (scripts/web-fonts.sh), tried in the same order as a desktop's.
#include "platform/ui/font.h"
#include "platform/ui/font_regions.h"

#include <string>

namespace pf {

std::vector<std::string> Font::DefaultFacePaths(FontScript script) {
    static const char* const kRegionFaces[4] = {"/fonts/cjk-ja.otf", "/fonts/cjk-ko.otf",
                                                "/fonts/cjk-zh-cn.otf", "/fonts/cjk-zh-tw.otf"};
    std::vector<std::string> faces{"/fonts/latin.ttf"};
    for (const int r : kRegionOrder[static_cast<int>(script)]) faces.emplace_back(kRegionFaces[r]);
    return faces;
}

}  // namespace pf
