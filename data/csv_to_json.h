#pragma once
// The JSON document held in one cell of a spreadsheet's CSV export: the cell's quotes doubled, the
// field itself quoted, other cells possibly before and after it. A plain function (no app state)
// so tests and fuzzers can call it directly; linear in the text, no regular expressions.
#include <optional>
#include <string>
#include <string_view>

// nullopt for an empty text; otherwise the text from the first "{" to the last "}" of the cell
// that holds it, with its doubled quotes made single (possibly "" when there is no document).
std::optional<std::string> CsvCellToJson(std::string_view csv);
