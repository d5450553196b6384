// The settings CSV (a JSON document in one cell): any text gives nothing or a text, quickly, and
// the text is never longer than what it was cut from.
#include "data/csv_to_json.h"
#include "fuzz_check.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view csv(reinterpret_cast<const char*>(data), size);
    const auto json = CsvCellToJson(csv);
    if (size == 0) FUZZ_CHECK(!json.has_value());
    if (json) FUZZ_CHECK(json->size() <= size);
    return 0;
}
