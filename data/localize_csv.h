#pragma once
// The localization table and the reading of its CSV form (a spreadsheet export). Plain functions
// with no app state, so tests and fuzzers can call them directly. Any thread; no shared state.
//
// The export is RFC 4180: rows end in CRLF or LF, fields are separated by ",", a field holding a
// comma, a quote or a line break is quoted and its quotes doubled; the text may start with a UTF-8
// byte-order mark and carry trailing empty columns and rows. Every field is trimmed of surrounding
// white space. Texts may also spell a quote "{dq}", and a cell may be "{null}" (the key exists
// with no text) or "{empty}" (an empty text); an empty cell or "-" takes the first language's text.
//
// The first row is the header: field 0 names the key column, fields 1, 2, ... are language names,
// field 1 the default language ("English"). The rows "public" and "sort" say which languages are
// offered and in what order. Merging a CSV into a table only adds languages and replaces texts.
// Reading is linear in the text's size. A text of more than 64 languages or 4096 rows, or with a
// cell over 16 KiB, is far beyond any real tab and is refused as a whole.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct LocalizeLang {
    std::string name;
    // nullopt: the key exists and has no text ("{null}").
    std::unordered_map<std::string, std::optional<std::string>> texts;
};

struct LocalizeTable {
    std::vector<LocalizeLang> langs;  // in the order the language selector offers them

    LocalizeLang* Find(std::string_view name);
    const LocalizeLang* Find(std::string_view name) const;
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    int IndexOf(std::string_view name) const;  // -1 when absent
};

// Rows of trimmed fields; nullopt when a quoted field never closes or the text is not UTF-8.
// Rows whose fields are all empty are dropped.
std::optional<std::vector<std::vector<std::string>>> SplitCsv(std::string_view csv);

enum class LocalizeCsvResult { Merged, Empty, Malformed };

// Merges `csv` into `table`. A text that cannot be split, or whose header does not start with the
// default language, changes nothing and reports Malformed.
LocalizeCsvResult ReadLocalizeCsv(std::string_view csv, LocalizeTable& table,
                                  std::string_view defaultLang = "English");

// A composite format: "{0}", "{1}", ... take args[0], args[1], ...; "{{" and "}}" are single
// braces. A placeholder without an argument, or one that is not a number, stays as written, so a
// bad text shows itself instead of reading an argument that is not there.
std::string FormatComposite(std::string_view fmt, const std::vector<std::string>& args);
