// The preferences record: any JSON text reads quietly into a record, and a record written out
// reads back to the same text.
#include "data/app_data.h"
#include "fuzz_check.h"

#include <chrono>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A fixed clock and version: the writing hook stamps both.
    const DateTime now = std::chrono::sys_days{std::chrono::year{2030} / 1 / 2};
    auto record = AppData::FromJson(text, "1.0.0");
    if (!record) return 0;
    const std::string once = record->ToJson(now, "1.0.0");
    auto again = AppData::FromJson(once, "1.0.0");
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->ToJson(now, "1.0.0") == once);
    return 0;
}
