#include "data/csv_to_json.h"

std::optional<std::string> CsvCellToJson(std::string_view csv) {
    if (csv.empty()) return std::nullopt;
    // Everything before the first "{" is other cells and the field's opening quote.
    const size_t open = csv.find('{');
    if (open == std::string_view::npos) return std::string();
    std::string_view s = csv.substr(open);
    // The first lone quote (no quote on either side) closes the CSV field: cut before it.
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        if (s[i] == '"' && s[i - 1] != '"' && s[i + 1] != '"') {
            s = s.substr(0, i);
            break;
        }
    }
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        out += s[i];
        if (s[i] == '"' && i + 1 < s.size() && s[i + 1] == '"') ++i;
    }
    // Everything after the last "}" is the field's closing quote and later cells.
    const size_t close = out.rfind('}');
    out.resize(close == std::string::npos ? 0 : close + 1);
    return out;
}
