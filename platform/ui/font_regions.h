#pragma once
// Internal to platform/ui: the order the default font's CJK faces are tried in, for every script.
#include "platform/ui/font.h"

namespace pf {

// The CJK regions, as the system collection orders its faces: 0 Japan, 1 Korea, 2 China, 3 Taiwan.
// Han characters are drawn differently in each: a script takes the face of its region first, then
// the others for characters it lacks.
inline constexpr int kRegionOrder[kFontScriptCount][4] = {
    {0, 2, 3, 1}, {1, 0, 2, 3}, {2, 3, 0, 1}, {3, 2, 0, 1}};

}  // namespace pf
