/*
 * Turns an image's settings into triangles in its rect's local units: one whole quad, or the part
 * its fill settings leave.
 */
#include "platform/ui/ui_image.h"

#include "platform/scene/rect_transform.h"

#include <algorithm>

namespace pf {

void UIImage::SetFillAmount(float a) { _fillAmount = std::clamp(a, 0.f, 1.f); }

// Without a texture the default reference has kind White.
UITexRef UIImage::texture() const {
    if (!_texture) return {};
    return {UITexKind::Image, _texture.get()};
}

void UIImage::PopulateMesh(UIMeshBuilder& mb) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const Rect r = rt->rect();
    if (_type == ImageType::Simple) {
        mb.AddRect(r, _uvRect, _color);
        return;
    }
    AddFilledRect(mb, r, _uvRect, _color, _fillMethod, _fillOrigin, _fillClockwise, _fillAmount);
}

}  // namespace pf
