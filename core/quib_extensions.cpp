/*
 * Maps rectangles between spaces, copies and resets placements, and converts dates to and from
 * text. GetRectOnWorld, GetRectOnOtherLocal and WorldToLocal choose a matrix and leave the two
 * corners to MapRect; GetRectOnScreen maps its own, because it needs the perspective divide.
 * ToStrH and ToDateH are inverses for years 1 to 9999, with MinDate as the failure answer. No
 * state is kept between calls.
 */
#include "core/quib_extensions.h"

#include "platform/gfx/material.h"
#include "platform/gfx/texture.h"
#include "platform/scene/rect_transform.h"
#include "platform/scene/transform.h"

#include <cassert>
#include <cstdio>

namespace {

// The 1 in w lets the matrix's translation apply. The resulting w is ignored, so m must be affine;
// a projection needs the divide done in GetRectOnScreen.
pf::Vec2 MapPoint(const pf::Mat4& m, pf::Vec2 p) {
    const pf::Vec4 r = m * pf::Vec4(p.x, p.y, 0.f, 1.f);
    return {r.x, r.y};
}

// Two corners describe the result only while m keeps the edges parallel to the axes. Under a
// quarter turn that takes (x, y) to (-y, x), corners (-1, -2) and (1, 2) land on (2, -1) and (-2,
// 1), giving width -4 and height 2.
pf::Rect MapRect(const pf::Mat4& m, pf::Vec2 mn, pf::Vec2 mx) {
    const pf::Vec2 a = MapPoint(m, mn);
    const pf::Vec2 b = MapPoint(m, mx);
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

// Reads n decimal digits starting at position at; the caller must have checked the length. Signs
// and spaces fail, and out then holds just the digits before them.
bool Digits(std::string_view s, size_t at, size_t n, int& out) {
    out = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

}  // namespace

// ---- 1. Rectangles -----------------------------------------------------------------------------

pf::Rect QuibExtensions::GetRectOnWorld(const pf::RectTransform* rt) {
    if (!rt) return {};
    const pf::Rect r = rt->rect();
    return MapRect(rt->localToWorldMatrix(), r.min(), r.max());
}

pf::Rect QuibExtensions::GetRectOnOtherLocal(const pf::RectTransform* rt, const pf::Transform* otherRt) {
    if (!rt || !otherRt) return {};
    const pf::Rect r = rt->rect();
    return MapRect(otherRt->worldToLocalMatrix() * rt->localToWorldMatrix(), r.min(), r.max());
}

pf::Rect QuibExtensions::WorldToLocal(pf::Rect rect, const pf::Transform* rt) {
    if (!rt) return {};
    return MapRect(rt->worldToLocalMatrix(), rect.min(), rect.max());
}

pf::Vec2 QuibExtensions::GetHeightVecOnWorld(const pf::RectTransform* rt) {
    if (!rt) return {};
    const pf::Rect r = rt->rect();
    const pf::Mat4 m = rt->localToWorldMatrix();
    // Subtracting the mapped points cancels the translation. A height of 4 under a quarter turn
    // counterclockwise gives (-4, 0).
    return MapPoint(m, {r.xMin(), r.yMax()}) - MapPoint(m, {r.xMin(), r.yMin()});
}

pf::Vec2 QuibExtensions::viewToScreenPoint(pf::Vec2 v, const ScreenCam& cam) {
    // v runs from -1 to 1 on both axes with y up, so y is flipped. On 800 by 600 pixels, (0, 0.5)
    // becomes (400, 150).
    return {(v.x + 1.f) * 0.5f * cam.pixelWidth, (1.f - v.y) * 0.5f * cam.pixelHeight};
}

pf::Rect QuibExtensions::GetRectOnScreen(const pf::RectTransform* rt, const ScreenCam& cam) {
    if (!rt) return {};
    const pf::Rect r = rt->rect();
    const pf::Mat4 m = cam.projection * cam.worldToCamera * rt->localToWorldMatrix();
    auto toNdc = [&m](pf::Vec2 p) {
        const pf::Vec4 c = m * pf::Vec4(p.x, p.y, 0.f, 1.f);
        // A corner on the camera plane has no projection; keep it finite.
        const float w = c.w == 0.f ? 1.f : c.w;
        return pf::Vec2(c.x / w, c.y / w);
    };
    // The flip makes local yMax the smaller screen y, so starting here gives an upright object a
    // positive height.
    const pf::Vec2 tl = viewToScreenPoint(toNdc({r.xMin(), r.yMax()}), cam);
    const pf::Vec2 br = viewToScreenPoint(toNdc({r.xMax(), r.yMin()}), cam);
    return {tl.x, tl.y, br.x - tl.x, br.y - tl.y};
}

// ---- 2. Placement ------------------------------------------------------------------------------

void QuibExtensions::ResetTra(pf::Transform* t) {
    ResetTra(t, true, true, true);
}

void QuibExtensions::ResetTra(pf::Transform* t, bool isPos, bool isRot, bool isScale) {
    if (!t) return;
    if (isPos) t->SetLocalPosition(pf::Vec3(0.f));
    if (isRot) t->SetLocalRotation(pf::Quat(1.f, 0.f, 0.f, 0.f));
    if (isScale) t->SetLocalScale(pf::Vec3(1.f));
}

void QuibExtensions::CopyFrom(pf::Transform* dest, const pf::Transform* src) {
    if (!dest || !src) return;
    if (src->parent()) dest->SetParent(src->parent(), false);
    dest->SetLocalPosition(src->localPosition());
    dest->SetLocalRotation(src->localRotation());
    dest->SetLocalScale(src->localScale());
}

void QuibExtensions::CopyFrom(pf::RectTransform* dest, const pf::RectTransform* src) {
    if (!dest || !src) return;
    if (src->parent()) {
        dest->SetParent(src->parent(), false);
        // Right after src. The index is dest's final place, so when dest stands before src,
        // taking it out moves src up one.
        const int si = src->GetSiblingIndex();
        const int di = dest->GetSiblingIndex();
        dest->SetSiblingIndex(di < si ? si : si + 1);
    }
    dest->SetLocalPosition(src->localPosition());
    dest->SetLocalRotation(src->localRotation());
    dest->SetLocalScale(src->localScale());
    dest->SetAnchorMin(src->anchorMin());
    dest->SetAnchorMax(src->anchorMax());
    dest->SetAnchoredPosition(src->anchoredPosition());
    dest->SetSizeDelta(src->sizeDelta());
}

// ---- 3. Text forms -----------------------------------------------------------------------------

QuibExtensions::DateTime QuibExtensions::MinDate() {
    using namespace std::chrono;
    // ToDateH returns this on failure, so the valid text 0001-01-01T00:00:00 cannot be told from a
    // bad one.
    return sys_days{year{1} / January / 1};
}

std::string QuibExtensions::ToStrH(DateTime d) {
    using namespace std::chrono;
    // floor rounds down before 1970 too, keeping the time of day non-negative: one second before
    // the epoch gives 1969-12-31T23:59:59.
    const sys_days day = floor<days>(d);
    const year_month_day ymd{day};
    const hh_mm_ss hms{d - day};
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()));
    return buf;
}

QuibExtensions::DateTime QuibExtensions::ToDateH(std::string_view s) {
    using namespace std::chrono;
    // The length test comes first, keeping these indexes and those used by Digits inside the text.
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':')
        return MinDate();
    int y, mo, d, h, mi, se;
    if (!Digits(s, 0, 4, y) || !Digits(s, 5, 2, mo) || !Digits(s, 8, 2, d) || !Digits(s, 11, 2, h) ||
        !Digits(s, 14, 2, mi) || !Digits(s, 17, 2, se))
        return MinDate();
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // ok() rejects 2023-02-29 but accepts year 0, hence the separate test. Hour 24 and second 60
    // fail as well.
    if (y < 1 || !ymd.ok() || h > 23 || mi > 59 || se > 59) return MinDate();
    return sys_days{ymd} + hours{h} + minutes{mi} + seconds{se};
}

std::shared_ptr<pf::Material> QuibExtensions::MakeMat(std::shared_ptr<pf::Shader> shader) {
    assert(shader && "MakeMat needs a shader");
    if (!shader) return nullptr;
    return std::make_shared<pf::Material>(std::move(shader));
}

bool QuibExtensions::IsFloat(const pf::Texture* rt) {
    if (!rt) return false;
    // Only single-channel float formats count; RGBA16F has four channels. A new format must be
    // sorted here (the switch warns when one is missing).
    switch (rt->format()) {
        case pf::TextureFormat::RGBA8:
        case pf::TextureFormat::SRGB8_A8:
        case pf::TextureFormat::RGBA16F:
            return false;
    }
    return false;
}
