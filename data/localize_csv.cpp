/*
 * Reads the CSV export of a texts sheet into a table of languages and fills numbered placeholders
 * in finished texts. ReadLocalizeCsv splits the text into trimmed cells, checks the header and the
 * size limits, and only then touches the caller's table. It ties each header column to a language,
 * adding those the table lacks, and writes the cells row by row over what is already there. The
 * "public" and "sort" rows are ordinary keys until the end, when they decide which languages stay
 * and in what order. FormatComposite stands apart and works on any format string.
 */
#include "data/localize_csv.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <unordered_set>

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Returns a view into the argument, so the argument's storage must outlive the result.
std::string_view trim(std::string_view s) {
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    };
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int n = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0)
            n = 1, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0)
            n = 2, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0)
            n = 3, cp = c & 0x07;
        else
            return false;
        // A sequence cut off by the end of the text is refused here, before the loop below would
        // read past it.
        if (i + size_t(n) >= s.size()) return false;
        for (int k = 1; k <= n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Smallest code point allowed for n continuation bytes. The bytes C0 80 give n = 1 and cp
        // = 0, below 0x80, so they are refused as overlong.
        static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += size_t(n) + 1;
    }
    return true;
}

// A real texts tab has ten columns, some dozens of rows and short cells. These bounds are far
// above that and keep a hostile download from costing seconds at every start: the table holds a
// copy of the English text for every empty cell, so its size is languages × input.
constexpr size_t kMaxLanguages = 64;
// Counts the header row; blank rows were already dropped by SplitCsv.
constexpr size_t kMaxRows = 4096;
constexpr size_t kMaxCellBytes = 16 << 10;

// Needs at least one row with one cell, or front() and the subtraction break; the caller checks
// this first. The key column is not counted, so a header of 65 cells passes and one of 66 is
// refused.
bool withinLimits(const std::vector<std::vector<std::string>>& rows) {
    if (rows.size() > kMaxRows || rows.front().size() - 1 > kMaxLanguages) return false;
    for (const std::vector<std::string>& row : rows)
        for (const std::string& cell : row)
            if (cell.size() > kMaxCellBytes) return false;
    return true;
}

bool allEmpty(const std::vector<std::string>& row) {
    return std::all_of(row.begin(), row.end(), [](const std::string& f) { return f.empty(); });
}

// Builds a new string instead of replacing in place: one pass, and no in-place replace for
// GCC 12 to misread as an overlapping copy (-Wrestrict).
void replaceAll(std::string& s, std::string_view from, std::string_view to) {
    // An empty search text would match at every position without moving forward, and the loop
    // below would never end.
    if (from.empty() || s.find(from) == std::string::npos) return;
    std::string out;
    out.reserve(s.size());
    size_t at = 0;
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, at)) {
        out.append(s, at, p - at).append(to);
        at = p + from.size();
    }
    out.append(s, at, std::string::npos);
    s = std::move(out);
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The cell of header column i, with the empty-cell and special-cell rules applied.
std::optional<std::string> cellText(const std::vector<std::string>& row, size_t i) {
    std::string v = i < row.size() ? row[i] : std::string();
    // Column 1 holds the default language. The fallback comes before the markers below, so a
    // "{null}" there also reaches the languages whose own cell is empty or "-". It is applied
    // once: a "-" in column 1 itself stays "-".
    if (v.empty() || v == "-") v = row.size() > 1 ? row[1] : std::string();
    if (v == "{null}") return std::nullopt;
    if (v == "{empty}") return std::string();
    // Unlike the two markers above, which must be the whole cell, this one is replaced wherever it
    // occurs: say {dq}hi{dq} becomes say "hi".
    replaceAll(v, "{dq}", "\"");
    return v;
}

// Two levels of absence: nullptr means the language has no such key, while a pointer to an empty
// optional means the cell was "{null}".
const std::optional<std::string>* lookup(const LocalizeLang& lang, const std::string& key) {
    auto it = lang.texts.find(key);
    return it == lang.texts.end() ? nullptr : &it->second;
}

// Withdraws the languages after the default one whose "public" cell does not read "true". One
// pass over the header and one over the table, so many columns cost no more than their count.
void applyPublic(const std::vector<LocalizeLang*>& columns, LocalizeTable& table) {
    std::unordered_set<const LocalizeLang*> withdrawn;
    for (size_t i = 2; i < columns.size(); ++i) {
        const LocalizeLang* lang = columns[i];
        if (!lang) continue;
        const auto* v = lookup(*lang, "public");
        // A missing key or a "{null}" keeps the language. A blank cell was already filled from the
        // default column, so it follows that column's value.
        if (v && v->has_value() && !equalsNoCase(**v, "true")) withdrawn.insert(lang);
    }
    if (withdrawn.empty()) return;
    // Languages are matched by address, so this must run before anything reorders the list, and
    // the pointers in columns must not be used afterwards.
    std::erase_if(table.langs, [&](const LocalizeLang& l) { return withdrawn.count(&l) != 0; });
}

void applySort(LocalizeTable& table, std::string_view defaultLang) {
    const LocalizeLang* def = table.Find(defaultLang);
    if (!def) return;
    const auto* defSort = lookup(*def, "sort");
    if (!defSort || !defSort->has_value()) return;
    const auto sortOf = [&](const LocalizeLang& l) {
        const auto* v = lookup(l, "sort");
        // A language without a value of its own ties with the default one, and the stable sort
        // keeps tied languages in their present order.
        return v && v->has_value() ? **v : **defSort;
    };
    // Values compare as text, not as numbers: "10" goes before "2", while "02" goes before "10".
    std::stable_sort(table.langs.begin(), table.langs.end(),
                     [&](const LocalizeLang& a, const LocalizeLang& b) { return sortOf(a) < sortOf(b); });
}

}  // namespace

// The pointer leads into langs, so adding, erasing or sorting languages can invalidate it or leave
// it on another language.
LocalizeLang* LocalizeTable::Find(std::string_view name) {
    for (LocalizeLang& l : langs)
        if (l.name == name) return &l;
    return nullptr;
}

const LocalizeLang* LocalizeTable::Find(std::string_view name) const {
    for (const LocalizeLang& l : langs)
        if (l.name == name) return &l;
    return nullptr;
}

int LocalizeTable::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < langs.size(); ++i)
        if (langs[i].name == name) return static_cast<int>(i);
    return -1;
}

std::optional<std::vector<std::vector<std::string>>> SplitCsv(std::string_view csv) {
    if (csv.substr(0, kBom.size()) == kBom) csv.remove_prefix(kBom.size());
    if (!isUtf8(csv)) return std::nullopt;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    const auto endField = [&] {
        // Trimming applies to quoted fields too, so spaces just inside the quotes are lost.
        row.emplace_back(trim(field));
        field.clear();
    };
    const auto endRow = [&] {
        endField();
        // Dropping blank rows makes the first row with content the header.
        if (!allEmpty(row)) rows.push_back(std::move(row));
        row.clear();
    };
    for (size_t i = 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (quoted) {
            if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') continue;  // a line break is "\n"
            // Inside quotes, commas and line feeds are plain text and a doubled quote stands for
            // one: "a ""b"", c" reads as a "b", c.
            if (c != '"')
                field += c;
            else if (i + 1 < csv.size() && csv[i + 1] == '"')
                field += '"', ++i;
            else
                quoted = false;
            continue;
        }
        // A quote opens a quoted stretch anywhere in a field, not just at its start: ab"c,d"e is
        // the single field abc,de.
        if (c == '"')
            quoted = true;
        else if (c == ',')
            endField();
        else if (c == '\n')
            endRow();
        else if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n')
            continue;
        else
            field += c;
    }
    // An unclosed quote has swallowed every later comma and row, so the whole text is refused.
    if (quoted) return std::nullopt;
    // Ends a last row that has no line feed. After a final line feed it makes one blank row, which
    // endRow drops.
    endRow();
    return rows;
}

LocalizeCsvResult ReadLocalizeCsv(std::string_view csv, LocalizeTable& table, std::string_view defaultLang) {
    // White space alone is Empty, but a lone byte order mark passes this test, yields no rows and
    // ends as Malformed.
    if (trim(csv).empty()) return LocalizeCsvResult::Empty;
    const auto rows = SplitCsv(csv);
    if (!rows || rows->empty()) return LocalizeCsvResult::Malformed;
    const std::vector<std::string>& header = rows->front();
    // cellText takes its fallback from column 1, so that column has to be the default language,
    // matched exactly. Every refusal comes before the first write, leaving the table as it was.
    if (header.size() < 2 || header[1] != defaultLang) return LocalizeCsvResult::Malformed;
    if (!withinLimits(*rows)) return LocalizeCsvResult::Malformed;

    // Each header column resolved to its language once, through a hash index: a lookup per cell
    // would make the read quadratic in the columns.
    std::unordered_map<std::string_view, size_t> index;
    for (size_t i = 0; i < table.langs.size(); ++i) index.emplace(table.langs[i].name, i);
    // SIZE_MAX marks columns without a language: the key column and those with a blank header.
    std::vector<size_t> columnLang(header.size(), SIZE_MAX);
    for (size_t i = 1; i < header.size(); ++i) {
        if (header[i].empty()) continue;
        auto [it, added] = index.emplace(header[i], table.langs.size());
        if (added) table.langs.push_back({header[i], {}});
        columnLang[i] = it->second;
    }
    // Pointers are taken only after all languages are added, because growing the list can move its
    // elements.
    std::vector<LocalizeLang*> columns(header.size(), nullptr);
    for (size_t i = 1; i < header.size(); ++i)
        if (columnLang[i] != SIZE_MAX) columns[i] = &table.langs[columnLang[i]];

    for (size_t r = 1; r < rows->size(); ++r) {
        const std::vector<std::string>& row = (*rows)[r];
        if (row.empty() || row[0].empty()) continue;
        // Overwrites earlier texts of the same key, while keys not in this CSV keep theirs. When
        // two columns share a header name, the rightmost one wins.
        for (size_t i = 1; i < header.size(); ++i)
            if (columns[i]) columns[i]->texts[row[0]] = cellText(row, i);
    }
    // Withdrawal goes first because it relies on the pointers in columns, which sorting would
    // leave on the wrong languages.
    applyPublic(columns, table);
    applySort(table, defaultLang);
    return LocalizeCsvResult::Merged;
}

// With the arguments 3 and 10, "{0} of {1}" gives "3 of 10" and "{{0}}" gives "{0}". Inserted
// arguments are not scanned again, so braces in them stay as they are.
std::string FormatComposite(std::string_view fmt, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(fmt.size());
    for (size_t i = 0; i < fmt.size(); ++i) {
        const char c = fmt[i];
        if ((c == '{' || c == '}') && i + 1 < fmt.size() && fmt[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        const size_t close = fmt.find('}', i + 1);
        if (close == std::string_view::npos) {
            out += fmt.substr(i);
            break;
        }
        const std::string_view inner = fmt.substr(i + 1, close - i - 1);
        size_t index = 0;
        const auto r = std::from_chars(inner.data(), inner.data() + inner.size(), index);
        // The digits must fill the braces completely. "{ 0}", "{0:N2}", "{-1}" and "{}" all fail
        // this and are copied unchanged, as is an index beyond the arguments.
        const bool whole = r.ec == std::errc() && r.ptr == inner.data() + inner.size() && !inner.empty();
        if (whole && index < args.size())
            out += args[index];
        else
            out += fmt.substr(i, close - i + 1);
        i = close;
    }
    return out;
}
