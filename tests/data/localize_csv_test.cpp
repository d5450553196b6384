/*
 * Pins how CSV text becomes a table of languages with their texts by key, and how a refused text
 * leaves that table as it was. The tests call ReadLocalizeCsv on a LocalizeTable, some of them
 * twice, because each read merges over what the table already holds; textOf and names then look
 * into the result. wideTab builds tabs just inside, just over or far over the size limits, and the
 * far ones run under a time and memory bound. The last two tests need no table: they cover the
 * filling of placeholders and the search for a JSON document in a CSV cell.
 */
#include "data/localize_csv.h"

#include <gtest/gtest.h>

#include "data/csv_to_json.h"
#include "support/bounded_run.h"

namespace {

// The text of key in lang, "<none>" for a stored none, "<missing>" when absent.
std::string textOf(const LocalizeTable& t, const std::string& lang, const std::string& key) {
    const LocalizeLang* l = t.Find(lang);
    // An absent language has its own marker, so a failure tells a withdrawn language from a
    // missing key.
    if (!l) return "<no language>";
    auto it = l->texts.find(key);
    if (it == l->texts.end()) return "<missing>";
    // The stored value is optional: no value comes from {null}, an empty string from {empty}, and
    // the two must stay distinct.
    return it->second ? *it->second : "<none>";
}

// A header of `columns` languages after the key column, English first, and `rows` keyed rows of
// one English text each.
std::string wideTab(size_t columns, size_t rows, size_t englishBytes = 1) {
    // English is the first of the counted columns, so the others run from L1 to L(columns - 1); 64
    // columns end at L63.
    std::string csv = "Key,English";
    for (size_t i = 1; i < columns; ++i) csv += ",L" + std::to_string(i);
    csv += "\n";
    // Rows are numbered from 0, so 4095 rows end at K4094. Each row holds only its key and the
    // English cell; the cells of the other languages are missing.
    for (size_t r = 0; r < rows; ++r)
        csv += "K" + std::to_string(r) + "," + std::string(englishBytes, 'e') + "\n";
    return csv;
}

// Keeps the order of the table, so comparing the result checks the sorting of the languages as
// well as their presence.
std::vector<std::string> names(const LocalizeTable& t) {
    std::vector<std::string> out;
    for (const LocalizeLang& l : t.langs) out.push_back(l.name);
    return out;
}

// What a spreadsheet service sends: a byte-order mark, CRLF, RFC 4180 quoting with doubled
// quotes, a quoted line break, trailing empty columns and rows, cells of spaces, several scripts.
constexpr char kExport[] =
    "\xEF\xBB\xBFKey,English,Japanese,Korean,,\r\n"
    "Greet,\"Hello, world\",\"こんにちは、世界\",안녕하세요,,\r\n"
    "Quote,\"Say \"\"hi\"\"\",{dq}やあ{dq},   ,,\r\n"
    "Lines,\"a, b\r\nc\",-,{empty},,\r\n"
    "Nothing,Plain,{null},,,\r\n"
    ",orphan,孤児,고아,,\r\n"
    ",,,,,\r\n"
    "\r\n";

TEST(LocalizeCsv, ReadsASpreadsheetExport) {
    LocalizeTable t;
    ASSERT_EQ(ReadLocalizeCsv(kExport, t), LocalizeCsvResult::Merged);
    // The two empty header cells at the end of the export name no language.
    EXPECT_EQ(names(t), (std::vector<std::string>{"English", "Japanese", "Korean"}));
    const struct {
        const char *lang, *key, *want;
    } cases[] = {
        {"English", "Greet", "Hello, world"},
        {"Japanese", "Greet", "こんにちは、世界"},
        {"Korean", "Greet", "안녕하세요"},
        {"English", "Quote", "Say \"hi\""},
        {"Japanese", "Quote", "\"やあ\""},
        {"Korean", "Quote", "Say \"hi\""},  // a cell of spaces is empty: the English text
        {"English", "Lines", "a, b\nc"},
        {"Japanese", "Lines", "a, b\nc"},   // "-" takes the English text
        {"Korean", "Lines", ""},            // {empty}
        {"Japanese", "Nothing", "<none>"},  // {null}
        {"Korean", "Nothing", "Plain"},
        {"English", "", "<missing>"},  // rows without a key are skipped
    };
    // The mark {dq} stands for a quote in the text, and the CRLF inside a quoted cell comes out as
    // a single line feed.
    for (const auto& c : cases) EXPECT_EQ(textOf(t, c.lang, c.key), c.want) << c.lang << " " << c.key;
}

TEST(LocalizeCsv, MergesOverAnEarlierTable) {
    LocalizeTable t;
    ASSERT_EQ(ReadLocalizeCsv("Key,English,Japanese\nA,a,あ\nB,b,び\n", t), LocalizeCsvResult::Merged);
    // The second read goes into the same table: it changes A, does not mention B or Japanese, and
    // brings French with an empty cell.
    ASSERT_EQ(ReadLocalizeCsv("Key,English,French\nA,a2,\n", t), LocalizeCsvResult::Merged);
    // A new language goes behind those already there.
    EXPECT_EQ(names(t), (std::vector<std::string>{"English", "Japanese", "French"}));
    EXPECT_EQ(textOf(t, "English", "A"), "a2");
    EXPECT_EQ(textOf(t, "English", "B"), "b") << "keys the newer table lacks stay";
    EXPECT_EQ(textOf(t, "Japanese", "A"), "あ") << "languages the newer table lacks stay";
    // The empty French cell takes the English text of the newer table, "a2", not the earlier "a".
    EXPECT_EQ(textOf(t, "French", "A"), "a2");
}

TEST(LocalizeCsv, PublicAndSortRows) {
    LocalizeTable t;
    // The rows "public" and "sort" steer the table. Japanese has the lowest sort value, 01, but is
    // withdrawn, as is French; that leaves Korean with 02 in front of English and German with 03.
    // "True" counts like "TRUE".
    ASSERT_EQ(ReadLocalizeCsv("Key,English,Japanese,Korean,French,German\n"
                              "public,TRUE,false,True,maybe,\n"
                              "sort,03,01,02,04,\n"
                              "A,a,あ,아,à,ä\n",
                              t),
              LocalizeCsvResult::Merged);
    // false and an unreadable value withdraw a language; an empty cell takes English's TRUE.
    // German's empty sort cell takes English's 03 and keeps its place after English.
    EXPECT_EQ(names(t), (std::vector<std::string>{"Korean", "English", "German"}));
}

TEST(LocalizeCsv, RowsShorterOrLongerThanTheHeader) {
    LocalizeTable t;
    ASSERT_EQ(ReadLocalizeCsv("Key,English,Japanese,Korean\nShort,s\nLong,l,ロ,로,extra,more\n", t),
              LocalizeCsvResult::Merged);
    EXPECT_EQ(textOf(t, "Korean", "Short"), "s") << "missing cells count as empty";
    EXPECT_EQ(textOf(t, "Korean", "Long"), "로");
    EXPECT_EQ(names(t).size(), 3u) << "cells beyond the header name no language";
}

TEST(LocalizeCsv, HostileTextsChangeNothing) {
    // The length is given because the text starts with a zero byte: built from the bare literal,
    // the string would be empty and repeat the first case.
    const std::string garbage("\x00\xff\xfe\x80\x01\"\x02,\n\x9c", 10);
    const struct {
        const char* name;
        std::string csv;
        LocalizeCsvResult want;
    } cases[] = {
        {"empty", "", LocalizeCsvResult::Empty},
        {"spaces", " \r\n \r\n", LocalizeCsvResult::Empty},
        {"binary", garbage, LocalizeCsvResult::Malformed},
        {"quote never closes", "Key,English\nA,\"open, never closed\nB,b\n", LocalizeCsvResult::Malformed},
        {"header without English", "Key,Japanese\nA,あ\n", LocalizeCsvResult::Malformed},
        {"only a key column", "Key\nA\n", LocalizeCsvResult::Malformed},
        {"overlong UTF-8", "Key,English\nA,\xC0\xAF\n", LocalizeCsvResult::Malformed},
        {"surrogate", "Key,English\nA,\xED\xA0\x80\n", LocalizeCsvResult::Malformed},
        {"cut in a character", "Key,English\nA,\xE3\x81", LocalizeCsvResult::Malformed},
        {"65 languages", wideTab(65, 1), LocalizeCsvResult::Malformed},
        {"4096 rows after the header", wideTab(1, 4096), LocalizeCsvResult::Malformed},
        {"a cell over 16 KiB", wideTab(1, 1, (16 << 10) + 1), LocalizeCsvResult::Malformed},
    };
    // Each case starts from a table with one known text, so a text that is refused halfway through
    // would show as a changed or added entry.
    for (const auto& c : cases) {
        LocalizeTable t;
        ASSERT_EQ(ReadLocalizeCsv("Key,English\nA,kept\n", t), LocalizeCsvResult::Merged);
        EXPECT_EQ(ReadLocalizeCsv(c.csv, t), c.want) << c.name;
        EXPECT_EQ(names(t), (std::vector<std::string>{"English"})) << c.name;
        EXPECT_EQ(textOf(t, "English", "A"), "kept") << c.name;
    }
}

TEST(LocalizeCsv, TheWidestAcceptedTabReads) {
    LocalizeTable t;
    // The largest shape that passes: 64 languages, and 4095 rows that make 4096 with the header.
    // One more of either is refused in the test above.
    ASSERT_EQ(ReadLocalizeCsv(wideTab(64, 4095), t), LocalizeCsvResult::Merged);
    EXPECT_EQ(t.langs.size(), 64u);
    // The last language and last key together. That cell is missing in the tab, so it reads as the
    // English "e".
    EXPECT_EQ(textOf(t, "L63", "K4094"), "e");
    // A cell of exactly 16384 bytes is still accepted; one byte more is not.
    ASSERT_EQ(ReadLocalizeCsv(wideTab(2, 1, 16 << 10), t), LocalizeCsvResult::Merged);
    EXPECT_EQ(textOf(t, "L1", "K0"), std::string(16 << 10, 'e'));
}

// A downloaded tab is stored and read again at every start, so one that takes long to read
// freezes every start after it. 100,000 languages in 689 kB once took minutes.
TEST(LocalizeCsv, AHostileWideTabIsRefusedAtOnce) {
    const struct {
        const char* name;
        std::string csv;
    } cases[] = {
        {"100,000 columns", wideTab(100'000, 20)},
        {"100,000 rows", wideTab(2, 100'000)},
    };
    for (const auto& c : cases) {
        // Only an exit code comes back from the bounded run, so both checks are folded into it: 0
        // when the text is refused and the table is still empty, 1 otherwise.
        const BoundedResult r = RunBounded(
            [&] {
                LocalizeTable t;
                return ReadLocalizeCsv(c.csv, t) == LocalizeCsvResult::Malformed && t.langs.empty() ? 0 : 1;
            },
            {.seconds = 20, .memoryMiB = 512});
        // Checked apart from the code, so that a run stopped by a signal is not mistaken for a
        // wrong answer.
        EXPECT_TRUE(r.exited()) << c.name << ": signal " << r.signal;
        EXPECT_EQ(r.code, 0) << c.name;
    }
}

TEST(FormatComposite, PlaceholdersAreFilledOrShownAsWritten) {
    const std::vector<std::string> args{"1.3.0", "x"};
    const struct {
        const char *fmt, *want;
    } cases[] = {
        {"Version {0} is out", "Version 1.3.0 is out"},
        {"{1}{0}{1}", "x1.3.0x"},
        {"{2} {9999999999999999999} {-1}", "{2} {9999999999999999999} {-1}"},  // no such argument
        {"{a} {} {0:N2} {0,5}", "{a} {} {0:N2} {0,5}"},                        // not a plain index
        {"{{0}} }} {{", "{0} } {"},
        {"open {0", "open {0"},
        {"close 0}", "close 0}"},
        {"", ""},
    };
    // Doubled braces turn into single ones and are not filled: "{{0}}" gives "{0}" although
    // argument 0 exists.
    for (const auto& c : cases) EXPECT_EQ(FormatComposite(c.fmt, args), c.want) << c.fmt;
    EXPECT_EQ(FormatComposite("{0} and {1}", {}), "{0} and {1}");
}

TEST(CsvCellToJson, FindsTheDocumentInItsCell) {
    const struct {
        const char* name;
        const char* csv;
        // Optional because empty input gives no value at all, while a text without a complete
        // document gives an empty string.
        std::optional<std::string> want;
    } cases[] = {
        {"label then document", "Settings,\"{\"\"Update\"\":{\"\"NewestVer\"\":\"\"1.2.3\"\"}}\"\n",
         R"({"Update":{"NewestVer":"1.2.3"}})"},
        {"cells after it", "a,\"{\"\"k\"\":\"\"v\"\"}\",b,\"c\"\r\n", R"({"k":"v"})"},
        {"empty string value", "\"{\"\"k\"\":\"\"\"\"}\"", R"({"k":""})"},
        {"at the very end", "\"{\"\"k\"\":1}\"", R"({"k":1})"},
        {"no document", "a,b,c\n", ""},
        {"no closing brace", "\"{\"\"k\"\":", ""},
        {"empty", "", std::nullopt},
    };
    // Inside the cell each doubled quote is undone: four quotes in a row are two quotes of the
    // document, an empty JSON string.
    for (const auto& c : cases) EXPECT_EQ(CsvCellToJson(c.csv), c.want) << c.name;
}

}  // namespace
