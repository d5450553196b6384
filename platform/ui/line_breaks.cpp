/*
 * Turns code points into flags that tell where a line may start. The text is re-encoded as UTF-16,
 * ICU's line iterator walks it, and each boundary is mapped back to a code point index. Iterators
 * stay cached by ICU locale and the conversion buffers are static, so calls must not overlap. When
 * ICU cannot open an iterator or take the text, the flags come from spaces alone.
 */
#include "platform/ui/line_breaks.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace pf {
namespace {

struct IteratorClose {
    void operator()(UBreakIterator* bi) const { ubrk_close(bi); }
};
using Iterator = std::unique_ptr<UBreakIterator, IteratorClose>;

bool StartsWith(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}

// ICU's locale for the line rules of a language tag.
std::string IcuLocale(std::string_view locale) {
    if (StartsWith(locale, "ja")) return "ja@lb=strict";
    if (StartsWith(locale, "zh")) return "zh@lb=strict";
    if (StartsWith(locale, "ko")) return "ko";
    return "en";
}

// A failed open is cached as null too, so it is not tried again and later calls go straight to the
// fallback.
UBreakIterator* IteratorFor(const std::string& icuLocale) {
    static std::unordered_map<std::string, Iterator> cache;
    auto it = cache.find(icuLocale);
    if (it != cache.end()) return it->second.get();
    UErrorCode err = U_ZERO_ERROR;
    UBreakIterator* bi = ubrk_open(UBRK_LINE, icuLocale.c_str(), nullptr, 0, &err);
    if (U_FAILURE(err)) bi = nullptr;
    return cache.emplace(icuLocale, Iterator(bi)).first->second.get();
}

// Letters, digits and ideographs: the parts of a word that Korean never breaks between.
bool IsWordPart(uint32_t cp) {
    switch (u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_LINE_BREAK)) {
        case U_LB_ALPHABETIC:
        case U_LB_AMBIGUOUS:
        case U_LB_NUMERIC:
        case U_LB_IDEOGRAPHIC:
        case U_LB_H2:
        case U_LB_H3:
        case U_LB_JL:
        case U_LB_JV:
        case U_LB_JT:
            return true;
        default:
            return false;
    }
}

// Only the first non-space after a run of spaces is flagged: "a", two spaces, "b" sets index 3
// alone. `out` must already have the size of `cps`.
void SpacesOnly(const std::vector<uint32_t>& cps, std::vector<uint8_t>& out) {
    for (size_t i = 1; i < cps.size(); ++i) out[i] = (cps[i - 1] == ' ' && cps[i] != ' ') ? 1 : 0;
}

}  // namespace

void FindLineBreaks(const std::vector<uint32_t>& cps, std::string_view locale, std::vector<uint8_t>& out) {
    out.assign(cps.size(), 0);
    if (cps.size() < 2) return;
    const std::string icuLocale = IcuLocale(locale);
    UBreakIterator* bi = IteratorFor(icuLocale);
    if (!bi) return SpacesOnly(cps, out);

    // ICU walks UTF-16; `at` maps each UTF-16 unit back to its code point.
    static std::vector<UChar> u16;
    static std::vector<uint32_t> at;
    u16.clear();
    at.clear();
    for (size_t i = 0; i < cps.size(); ++i) {
        const uint32_t cp = cps[i];
        // A surrogate pair adds its index twice, keeping `at` parallel to `u16`: A, U+1F600, B
        // gives 0, 1, 1, 2.
        if (cp >= 0x10000) {
            u16.push_back(static_cast<UChar>(0xD800 + ((cp - 0x10000) >> 10)));
            u16.push_back(static_cast<UChar>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            at.push_back(static_cast<uint32_t>(i));
        } else {
            u16.push_back(static_cast<UChar>(cp));
        }
        at.push_back(static_cast<uint32_t>(i));
    }
    UErrorCode err = U_ZERO_ERROR;
    ubrk_setText(bi, u16.data(), static_cast<int32_t>(u16.size()), &err);
    if (U_FAILURE(err)) return SpacesOnly(cps, out);
    // Starting after 0 leaves out[0] clear; the boundary at the end of the text is skipped because
    // `at` has no entry there.
    for (int32_t b = ubrk_following(bi, 0); b != UBRK_DONE && b < static_cast<int32_t>(u16.size());
         b = ubrk_next(bi))
        out[at[static_cast<size_t>(b)]] = 1;
    ubrk_setText(bi, nullptr, 0, &err);  // the text is scratch; keep no pointer into it

    // With two syllables, a space and two more, flags at 1 and 4 are cleared, while 3 stays
    // because a space precedes it.
    if (icuLocale == "ko") {
        for (size_t i = 1; i < cps.size(); ++i)
            if (out[i] && IsWordPart(cps[i - 1]) && IsWordPart(cps[i])) out[i] = 0;
    }
}

}  // namespace pf
