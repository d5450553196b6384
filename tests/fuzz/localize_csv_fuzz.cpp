// The localization CSV: any text merges, is empty or is refused without changing the table; a
// table read once reads the same text again to the same languages; formatting any text with any
// arguments is safe.
#include "data/localize_csv.h"
#include "fuzz_check.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view csv(reinterpret_cast<const char*>(data), size);
    (void)SplitCsv(csv);
    LocalizeTable table;
    const LocalizeCsvResult r = ReadLocalizeCsv(csv, table);
    if (r != LocalizeCsvResult::Merged) FUZZ_CHECK(table.langs.empty());
    // Merging the same text again adds no language.
    const size_t langs = table.langs.size();
    ReadLocalizeCsv(csv, table);
    FUZZ_CHECK(table.langs.size() == langs);
    for (const LocalizeLang& l : table.langs) FUZZ_CHECK(table.Find(l.name) != nullptr);
    (void)FormatComposite(csv, {"a", "bb", std::string(csv.substr(0, 8))});
    return 0;
}
