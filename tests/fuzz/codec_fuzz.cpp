// The encrypted text codec: any stored text decodes quietly (to "" when it is not ours), and any
// text survives an encode-decode round trip with any head length.
#include "data/enc_str.h"
#include "fuzz_check.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int head = data[0] % 64;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    (void)EncStr::DecData(rest, head);
    (void)EncStr::DecDataFrByte(std::span<const uint8_t>(data + 1, size - 1), head);
    (void)EncStr::DecXOR(rest, "key");
    FUZZ_CHECK(EncStr::DecData(EncStr::EncData(rest, head), head) == rest);
    if (!rest.empty()) FUZZ_CHECK(EncStr::DecXOR(EncStr::EncXOR(rest, rest), rest) == rest);
    return 0;
}
