/*
 * Tests two UI rectangles for overlap in one local space, and trims a path after its last slash.
 */
#include "core/extensions.h"

#include "core/quib_extensions.h"
#include "platform/scene/rect_transform.h"

#include <algorithm>

namespace {

pf::Rect Normalised(pf::Rect r) {
    // An x of 5 with width -3 becomes x 2 with width 3, the same span.
    if (r.width < 0) {
        r.x += r.width;
        r.width = -r.width;
    }
    if (r.height < 0) {
        r.y += r.height;
        r.height = -r.height;
    }
    return r;
}

}  // namespace

bool Extensions::isRectOverlaps(const pf::RectTransform* rt, const pf::RectTransform* otherRt) {
    if (!rt || !otherRt) return false;
    const pf::Rect a = Normalised(rt->rect());
    const pf::Rect b = Normalised(QuibExtensions::GetRectOnOtherLocal(otherRt, rt));
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::string StringExtensions::WithoutLastFolder(std::string_view str) {
    const size_t p = str.rfind('/');
    // The slash is kept: "a/b/c" gives "a/b/".
    return p == std::string_view::npos ? std::string() : std::string(str.substr(0, p + 1));
}
