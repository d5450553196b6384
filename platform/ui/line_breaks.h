#pragma once
// Where a line of a label may break, after the Unicode line-breaking rules (UAX #14, through ICU)
// tailored per language: Japanese and Chinese take the strict CJK rules (kinsoku: no line starts
// with 。、！ or a small kana, none ends with an opening bracket), Korean is broken at spaces only,
// between whole words, as Korean text is set. Breaks after a '\n' are left to the caller.
//
// Main thread only (the break iterators are cached per language). Never fails: without ICU data
// every space is a break opportunity.
#include <cstdint>
#include <string_view>
#include <vector>

namespace pf {

// canBreakBefore[i] is 1 when a line may start at cps[i] (never at i = 0).
void FindLineBreaks(const std::vector<uint32_t>& cps, std::string_view locale,
                    std::vector<uint8_t>& canBreakBefore);

}  // namespace pf
