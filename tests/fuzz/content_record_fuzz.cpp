// Content records and the pack list: any text reads quietly, every number of a record read lands
// in a drawable range, and preparing the record for drawing stays inside its arrays.
#include "contents/content_json.h"
#include "fuzz_check.h"

#include <cmath>
#include <string>
#include <string_view>

namespace {

bool finiteColour(const pf::Rgba& c) {
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a) && c.a >= 0 &&
           c.a <= 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (auto cs = ContSettingFromText(text)) {
        FUZZ_CHECK(cs->MatCnt() >= 0 && cs->MatCnt() <= CONT_MAX_MAT_CNT);
        FUZZ_CHECK(finiteColour(cs->m_BGColor) && finiteColour(cs->m_VignetteColor));
        for (const ContSetting::PtclMat& m : cs->m_MatList) {
            FUZZ_CHECK(m.m_SizeMin >= 0 && m.m_SizeMin <= 2 && m.m_SizeMax >= 0 && m.m_SizeMax <= 2);
            FUZZ_CHECK(m.m_GenRate >= 0 && m.m_GenRate <= 1000);
            FUZZ_CHECK(finiteColour(m.m_ReflectionAdd) && finiteColour(m.m_ReflectionTint) &&
                       finiteColour(m.m_DensityColor));
        }
        cs->Preparation(nullptr, nullptr);
    }
    // The same text as a pack list whose every content is the text again.
    auto list =
        LoadContentPackList("c/List", [&](std::string_view) { return std::optional<std::string>(text); });
    FUZZ_CHECK(list != nullptr);
    return 0;
}
