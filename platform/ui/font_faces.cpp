// The default font's faces, found through fontconfig: a Latin face, then one CJK face per region
// (the script's own first), then a last-resort face. The paths Debian installs them at follow as a
// quiet fallback, for a system whose fontconfig finds nothing or is not set up.
#include "platform/ui/font.h"
#include "platform/ui/font_regions.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <optional>
#include <string>

namespace pf {
namespace {

constexpr const char* kLatinFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kCjkCollection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr const char* kLastResort = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

// The CJK regions in the collection's face order (0 JP, 1 KR, 2 SC, 3 TC), each with the
// language fontconfig knows it by and a character only a face made for it is sure to have.
struct Region {
    const char* lang;
    FcChar32 probe;
};
constexpr Region kRegions[4] = {{"ja", 0x3042}, {"ko", 0xAC00}, {"zh-cn", 0x4E2D}, {"zh-tw", 0x7E41}};

// The file (and face, "#N") fontconfig picks for `pattern`, if it has the code point `probe`.
std::optional<std::string> Match(const char* pattern, FcChar32 probe) {
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!pat) return std::nullopt;
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!match) return std::nullopt;
    std::optional<std::string> out;
    FcChar8* file = nullptr;
    FcCharSet* chars = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetCharSet(match, FC_CHARSET, 0, &chars) == FcResultMatch &&
        FcCharSetHasChar(chars, probe)) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        out = std::string(reinterpret_cast<const char*>(file));
        if (index > 0) *out += "#" + std::to_string(index);
    }
    FcPatternDestroy(match);
    return out;
}

void AddOnce(std::vector<std::string>& faces, std::string face) {
    if (std::find(faces.begin(), faces.end(), face) == faces.end()) faces.push_back(std::move(face));
}

}  // namespace

std::vector<std::string> Font::DefaultFacePaths(FontScript script) {
    std::vector<std::string> faces;
    const int s = static_cast<int>(script);
    if (FcInit()) {
        if (auto f = Match("sans-serif:lang=en", 'A')) AddOnce(faces, *f);
        for (const int r : kRegionOrder[s]) {
            const std::string pattern = std::string("sans-serif:lang=") + kRegions[r].lang;
            if (auto f = Match(pattern.c_str(), kRegions[r].probe)) AddOnce(faces, *f);
        }
        if (auto f = Match("Droid Sans Fallback", 0x4E2D)) AddOnce(faces, *f);
    }
    AddOnce(faces, kLatinFace);
    for (const int r : kRegionOrder[s])
        AddOnce(faces,
                r == 0 ? std::string(kCjkCollection) : std::string(kCjkCollection) + "#" + std::to_string(r));
    AddOnce(faces, kLastResort);
    return faces;
}

}  // namespace pf
