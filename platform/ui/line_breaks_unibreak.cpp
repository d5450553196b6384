// FindLineBreaks through libunibreak (the browser build): the same Unicode rules as ICU's,
// without ICU's tens of megabytes of data. Chinese and Japanese take the strict kinsoku rules (no
// line starts with 。、！ or a small kana, none ends with an opening bracket): libunibreak keeps
// the punctuation rules but treats small kana as ideographs, so breaks before them are taken out
// here. Korean keeps breaks only between words, as on a desktop.
#include "platform/ui/line_breaks.h"

extern "C" {
#include <linebreak.h>
}

#include <string>

namespace pf {
namespace {

bool StartsWith(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}

// Letters, digits, Hangul and ideographs: the parts of a word that Korean never breaks between.
bool IsWordPart(uint32_t cp) {
    if (cp < 0x80) return (cp >= '0' && cp <= '9') || ((cp | 0x20) >= 'a' && (cp | 0x20) <= 'z');
    return (cp >= 0x00C0 && cp <= 0x024F && cp != 0x00D7 && cp != 0x00F7) ||    // Latin letters
           (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x3130 && cp <= 0x318F) ||  // jamo
           (cp >= 0xAC00 && cp <= 0xD7AF) ||                                    // syllables
           (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF);    // ideographs
}

// Small kana and the prolonged sound mark (line-break class CJ): strict rules never start a line
// with one.
bool IsSmallKana(uint32_t cp) {
    switch (cp) {
        case 0x3041:
        case 0x3043:
        case 0x3045:
        case 0x3047:
        case 0x3049:
        case 0x3063:
        case 0x3083:
        case 0x3085:
        case 0x3087:
        case 0x308E:
        case 0x3095:
        case 0x3096:
        case 0x30A1:
        case 0x30A3:
        case 0x30A5:
        case 0x30A7:
        case 0x30A9:
        case 0x30C3:
        case 0x30E3:
        case 0x30E5:
        case 0x30E7:
        case 0x30EE:
        case 0x30F5:
        case 0x30F6:
        case 0x30FC:
            return true;
        default:
            return (cp >= 0x31F0 && cp <= 0x31FF) || (cp >= 0xFF67 && cp <= 0xFF70);
    }
}

}  // namespace

void FindLineBreaks(const std::vector<uint32_t>& cps, std::string_view locale, std::vector<uint8_t>& out) {
    out.assign(cps.size(), 0);
    if (cps.size() < 2) return;
    static const bool ready = (init_linebreak(), true);
    (void)ready;
    const char* lang = StartsWith(locale, "ja")   ? "ja"
                       : StartsWith(locale, "zh") ? "zh"
                       : StartsWith(locale, "ko") ? "ko"
                                                  : "en";
    static std::vector<utf32_t> text;
    static std::vector<char> brks;
    text.assign(cps.begin(), cps.end());
    brks.assign(cps.size(), 0);
    set_linebreaks_utf32(text.data(), text.size(), lang, brks.data());
    // brks[i] says whether a line may end after character i.
    for (size_t i = 1; i < cps.size(); ++i)
        out[i] = (brks[i - 1] == LINEBREAK_ALLOWBREAK || brks[i - 1] == LINEBREAK_MUSTBREAK) ? 1 : 0;
    if (lang[0] == 'j' || lang[0] == 'z')
        for (size_t i = 1; i < cps.size(); ++i)
            if (IsSmallKana(cps[i])) out[i] = 0;
    if (lang[0] == 'k')
        for (size_t i = 1; i < cps.size(); ++i)
            if (out[i] && IsWordPart(cps[i - 1]) && IsWordPart(cps[i])) out[i] = 0;
}

}  // namespace pf
