// Base64: decoding any text is safe, and whatever decodes encodes back to bytes that decode the
// same; encoding any bytes decodes back to them.
#include "data/base64.h"
#include "fuzz_check.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto bytes = Base64Decode(text)) {
        const auto again = Base64Decode(Base64Encode(*bytes));
        FUZZ_CHECK(again && *again == *bytes);
    }
    const std::span<const uint8_t> raw(data, size);
    const auto back = Base64Decode(Base64Encode(raw));
    FUZZ_CHECK(back && std::equal(back->begin(), back->end(), raw.begin(), raw.end()));
    return 0;
}
