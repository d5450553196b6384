#include "platform/ui/canvas.h"

#include "platform/device/screen.h"
#include "platform/scene/game_object.h"
#include "platform/scene/rect_transform.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/graphic.h"

#include <algorithm>
#include <cmath>

namespace pf {
namespace {

std::vector<Canvas*>& Enabled() {
    static std::vector<Canvas*> list;
    return list;
}
std::vector<Canvas*>& Roots() {
    static std::vector<Canvas*> list;
    return list;
}
int& NextSerial() {
    static int serial = 0;
    return serial;
}
Vec2& ScreenOverride() {
    static Vec2 v{0, 0};
    return v;
}

UIMeshBuilder& Scratch() {
    static UIMeshBuilder mb;
    return mb;
}

void AppendGraphic(UIDrawList& out, Graphic* g, float groupAlpha) {
    UIMeshBuilder& mb = Scratch();
    mb.Clear();
    g->PopulateMesh(mb);
    if (mb.indices.empty()) return;
    const Mat4 m = g->transform()->localToWorldMatrix();
    const uint32_t base = static_cast<uint32_t>(out.vertices.size());
    for (const UIVertex& v : mb.vertices) {
        const Vec4 p = m * Vec4(v.pos.x, v.pos.y, 0.f, 1.f);
        Rgba c = v.color;
        c.a *= groupAlpha;
        out.vertices.push_back({{p.x, p.y}, v.uv, c});
    }
    const UITexRef tex = g->texture();
    if (out.cmds.empty() || !(out.cmds.back().tex == tex)) {
        out.cmds.push_back({tex, static_cast<uint32_t>(out.indices.size()), 0});
    }
    for (uint32_t i : mb.indices) out.indices.push_back(base + i);
    out.cmds.back().indexCount += static_cast<uint32_t>(mb.indices.size());
}

void DrawTree(UIDrawList& out, Transform* t, float alpha) {
    GameObject* go = t->gameObject();
    if (!go->activeSelf()) return;
    if (auto* cg = go->GetComponent<CanvasGroup>(); cg && cg->isActiveAndEnabled()) {
        alpha *= cg->alpha();
        if (alpha <= 0.f) return;
    }
    if (auto* g = go->GetComponent<Graphic>(); g && g->isActiveAndEnabled()) AppendGraphic(out, g, alpha);
    for (int i = 0; i < t->childCount(); ++i) DrawTree(out, t->GetChild(i), alpha);
}

}  // namespace

float ComputeCanvasScale(ScaleMode mode, ScreenMatchMode match, Vec2 screen, Vec2 reference, float matchWH,
                         float constantScale) {
    if (mode == ScaleMode::ConstantPixelSize) return constantScale > 0.f ? constantScale : 1.f;
    if (screen.x <= 0.f || screen.y <= 0.f || reference.x <= 0.f || reference.y <= 0.f) return 1.f;
    const float sx = screen.x / reference.x, sy = screen.y / reference.y;
    switch (match) {
        case ScreenMatchMode::Expand: return std::min(sx, sy);
        case ScreenMatchMode::Shrink: return std::max(sx, sy);
        case ScreenMatchMode::MatchWidthOrHeight: {
            const float t = std::clamp(matchWH, 0.f, 1.f);
            return std::exp2(std::log2(sx) * (1.f - t) + std::log2(sy) * t);
        }
    }
    return 1.f;
}

RectTransform* Canvas::rectTransform() const { return gameObject()->rectTransform(); }

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform()->parent(); t; t = t->parent()) {
        auto* c = t->gameObject()->GetComponent<Canvas>();
        if (c && c->isActiveAndEnabled()) return false;
    }
    return true;
}

void Canvas::SetSortingOrder(int order) {
    _sortingOrder = order;
}

void Canvas::Awake() { _serial = ++NextSerial(); }

void Canvas::OnEnable() {
    Enabled().push_back(this);
    Layout(screenSize(), true);
}

void Canvas::OnDisable() {
    auto& list = Enabled();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Canvas::Layout(Vec2 pixels, bool force) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    auto* scaler = gameObject()->GetComponent<CanvasScaler>();
    const float s = scaler && scaler->enabled() ? scaler->ScaleFor(pixels) : 1.f;
    if (!force && s == _scale && pixels == _pixelSize) return;
    _scale = s;
    _pixelSize = pixels;
    // The canvas rect covers the screen: its own units are canvas units, and its transform maps
    // them to pixels with the origin at the screen's bottom-left corner.
    rt->SetAnchorMin({0.f, 0.f});
    rt->SetAnchorMax({0.f, 0.f});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta(pixels / s);
    rt->SetLocalScale({s, s, 1.f});
    rt->SetLocalRotation(Quat(1.f, 0.f, 0.f, 0.f));
    rt->SetLocalPosition({pixels.x * 0.5f, pixels.y * 0.5f, 0.f});
}

void Canvas::BuildDrawList(UIDrawList& out) {
    out.Clear();
    DrawTree(out, transform(), 1.f);
}

const std::vector<Canvas*>& Canvas::RootCanvases() {
    // Refreshed on every call: a reparenting can make a canvas nested without telling us. The
    // vector keeps its capacity.
    auto& roots = Roots();
    roots.clear();
    for (Canvas* c : Enabled()) {
        if (c->isRootCanvas()) roots.push_back(c);
    }
    // Insertion sort: a handful of canvases, and unlike stable_sort it never allocates.
    auto before = [](const Canvas* a, const Canvas* b) {
        if (a->_sortingOrder != b->_sortingOrder) return a->_sortingOrder < b->_sortingOrder;
        return a->_serial < b->_serial;
    };
    for (size_t i = 1; i < roots.size(); ++i) {
        for (size_t j = i; j > 0 && before(roots[j], roots[j - 1]); --j) std::swap(roots[j], roots[j - 1]);
    }
    return roots;
}

void Canvas::UpdateCanvases() {
    const Vec2 size = screenSize();
    for (Canvas* c : RootCanvases()) c->Layout(size);
}

void Canvas::SetScreenSizeOverride(Vec2 pixels) { ScreenOverride() = pixels; }

Vec2 Canvas::screenSize() {
    const Vec2 o = ScreenOverride();
    if (o.x > 0.f && o.y > 0.f) return o;
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

}  // namespace pf
