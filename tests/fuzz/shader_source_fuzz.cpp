// Shader sources: any text parses or is refused with a message, quickly, even when it includes
// itself or others many times over. The first input byte picks how the include files look.
#include "fuzz_check.h"
#include "platform/gfx/shader_source.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Every include name resolves to the text itself: the worst case of fan-out and nesting.
    const pf::IncludeResolver self = [&](const std::string& name) -> std::optional<std::string> {
        if (name.empty() || name[0] == 'x') return std::nullopt;
        return std::string(text);
    };
    std::string error;
    const auto src = pf::ParseShaderSource(text, self, &error, "fuzz.glsl");
    FUZZ_CHECK(src.has_value() || !error.empty());
    if (src) {
        FUZZ_CHECK(!src->passes.empty());
        FUZZ_CHECK(src->keywords.size() <= 64);
        FUZZ_CHECK(src->common.size() + src->vertex.size() + src->fragment.size() <=
                   (size_t(4) << 20) + size + 64);
    }
    return 0;
}
