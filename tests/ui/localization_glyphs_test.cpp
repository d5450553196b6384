// The shipped table: every key has its own text in every language, and every character of every
// text has a glyph in the font of its language (no boxes).
#include <gtest/gtest.h>

#include "data/localize_csv.h"
#include "platform/storage/resources.h"
#include "platform/ui/font.h"
#include "platform/ui/utf8.h"

namespace {

// A missing table and one that fails to parse both come back as no rows, so callers must check the
// size before using rows[0].
std::vector<std::vector<std::string>> shippedRows() {
    const auto text = pf::Resources::LoadText("Localization");
    if (!text) return {};
    return SplitCsv(*text).value_or(std::vector<std::vector<std::string>>{});
}

TEST(ShippedLocalization, EveryKeyIsTranslatedInEveryLanguage) {
    const auto rows = shippedRows();
    ASSERT_GT(rows.size(), 10u);
    const std::vector<std::string> want{
        "Key",     "English", "Japanese", "ChineseSimplified", "ChineseTraditional", "Korean",
        "Spanish", "French",  "German",   "Portuguese"};
    // Compares names and order exactly, because the column index is used below to name the
    // language in a failure.
    EXPECT_EQ(rows[0], want);
    for (size_t r = 1; r < rows.size(); ++r) {
        ASSERT_EQ(rows[r].size(), want.size()) << rows[r][0];
        // Column 0 is the key, so languages start at 1. A lone dash counts as untranslated, just
        // like an empty cell.
        for (size_t i = 1; i < want.size(); ++i)
            EXPECT_TRUE(!rows[r][i].empty() && rows[r][i] != "-") << rows[r][0] << " in " << want[i];
    }
}

// A button and the page it opens call the thing by one name in every language.
TEST(ShippedLocalization, OneThingHasOneNamePerLanguage) {
    LocalizeTable table;
    ASSERT_EQ(ReadLocalizeCsv(pf::Resources::LoadText("Localization").value_or(""), table),
              LocalizeCsvResult::Merged);
    const std::pair<const char*, const char*> same[] = {{"Main.Looks", "Cont.Title"},
                                                        {"Main.Settings", "Pref.Title"}};
    for (const LocalizeLang& lang : table.langs)
        for (const auto& [a, b] : same) {
            const auto ta = lang.texts.find(a), tb = lang.texts.find(b);
            // Both keys must exist before the iterators are dereferenced below.
            ASSERT_TRUE(ta != lang.texts.end() && tb != lang.texts.end()) << a << " " << b;
            EXPECT_EQ(ta->second, tb->second) << lang.name << ": " << a << " and " << b;
        }
}

TEST(ShippedLocalization, EveryCharacterHasAGlyphInItsLanguagesFont) {
    LocalizeTable table;
    ASSERT_EQ(ReadLocalizeCsv(pf::Resources::LoadText("Localization").value_or(""), table),
              LocalizeCsvResult::Merged);
    for (const LocalizeLang& lang : table.langs) {
        // The language has to be selected before Default() is asked for the font, so the font is
        // fetched anew for each language.
        pf::Font::SelectLanguage(lang.name);
        pf::Font* font = pf::Font::Default();
        if (!font) GTEST_SKIP() << "system fonts not installed";
        int checked = 0;
        for (const auto& [key, text] : lang.texts) {
            // A key may have no text in this language; there is nothing to check then.
            if (!text) continue;
            for (size_t i = 0; i < text->size();) {
                // NextCodepoint moves i past the bytes it read, which is why the loop header has
                // no increment: a two-byte character advances i by 2.
                const uint32_t cp = pf::NextCodepoint(*text, i);
                // Control characters such as a line feed (0x0A) need no glyph.
                if (cp < 0x20) continue;
                EXPECT_GE(font->FaceFor(cp), 0) << lang.name << " " << key << " U+" << std::hex << cp;
                ++checked;
            }
        }
        // Keeps the test from passing on an empty or nearly empty language.
        EXPECT_GT(checked, 100) << lang.name;
    }
    // The selection is global, so it is put back for the tests that run afterwards.
    pf::Font::SelectLanguage("English");
}

}  // namespace
