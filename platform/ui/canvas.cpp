/*
 * Sizes canvases to the screen and turns a canvas's hierarchy into one list of vertices, indices
 * and draw commands in screen pixels. Enabling a canvas registers it and lays it out at once;
 * after that UpdateCanvases lays out the root canvases again when the screen size or scale
 * changes. BuildDrawList relies on that layout, since the canvas transform is what maps canvas
 * units to pixels. The registry, the root list and the mesh buffers are shared statics without
 * locks, so all of this belongs on one thread.
 */
#include "platform/ui/canvas.h"

#include "platform/device/screen.h"
#include "platform/scene/game_object.h"
#include "platform/scene/rect_transform.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_rect_mask.h"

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

// Sutherland-Hodgman against one edge of the clip box: keeps the side where dist(v) >= 0.
template <class Dist>
void ClipEdge(const std::vector<UIVertex>& in, std::vector<UIVertex>& out, Dist dist) {
    // The output is emptied before the input is read, so the two must be different vectors.
    out.clear();
    const size_t n = in.size();
    for (size_t i = 0; i < n; ++i) {
        const UIVertex& a = in[i];
        // The modulo closes the outline: the last vertex is paired with the first.
        const UIVertex& b = in[(i + 1) % n];
        const float da = dist(a.pos), db = dist(b.pos);
        if (da >= 0.f) out.push_back(a);
        if ((da >= 0.f) != (db >= 0.f)) {
            // The ends lie on different sides, so the divisor can't be 0. With da = 3 and db = -1,
            // t is 0.75, three quarters of the way from a to b.
            const float t = da / (da - db);
            out.push_back({a.pos + (b.pos - a.pos) * t, a.uv + (b.uv - a.uv) * t,
                           Rgba(a.color + (b.color - a.color) * t)});
        }
    }
}

// Appends the part of triangle (a, b, c) inside `clip` as a fan.
void AppendClipped(UIDrawList& out, const UIVertex& a, const UIVertex& b, const UIVertex& c,
                   const Rect& clip) {
    static std::vector<UIVertex> p, q;
    p.assign({a, b, c});
    const float x0 = clip.x, y0 = clip.y, x1 = clip.x + clip.width, y1 = clip.y + clip.height;
    // Each pass cuts what the one before left, swapping the two buffers; after four passes the
    // result is back in p.
    ClipEdge(p, q, [x0](Vec2 v) { return v.x - x0; });
    ClipEdge(q, p, [x1](Vec2 v) { return x1 - v.x; });
    ClipEdge(p, q, [y0](Vec2 v) { return v.y - y0; });
    ClipEdge(q, p, [y1](Vec2 v) { return y1 - v.y; });
    if (p.size() < 3) return;
    const uint32_t base = static_cast<uint32_t>(out.vertices.size());
    for (const UIVertex& v : p) out.vertices.push_back(v);
    // The clipped outline stays convex, so a fan from its first vertex fills it: 5 vertices give
    // (0,1,2), (0,2,3) and (0,3,4).
    for (uint32_t i = 1; i + 1 < p.size(); ++i) {
        out.indices.push_back(base);
        out.indices.push_back(base + i);
        out.indices.push_back(base + i + 1);
    }
}

// The borders count as inside, as in ClipEdge, so a triangle that only touches the clip box is
// copied whole.
bool Inside(Vec2 v, const Rect& r) {
    return v.x >= r.x && v.x <= r.x + r.width && v.y >= r.y && v.y <= r.y + r.height;
}

void AppendGraphic(UIDrawList& out, Graphic* g, float groupAlpha, const Rect* clip) {
    UIMeshBuilder& mb = Scratch();
    mb.Clear();
    g->PopulateMesh(mb);
    // Leaving before a command is added keeps an empty graphic from splitting the batch around it.
    if (mb.indices.empty()) return;
    const Mat4 m = g->transform()->localToWorldMatrix();
    const UITexRef tex = g->texture();
    // Only the last command can be extended: joining an earlier one with the same texture would
    // change the drawing order.
    if (out.cmds.empty() || !(out.cmds.back().tex == tex)) {
        out.cmds.push_back({tex, static_cast<uint32_t>(out.indices.size()), 0});
    }
    const uint32_t firstIndex = static_cast<uint32_t>(out.indices.size());
    // The mesh in screen pixels, in place (the scratch builder is refilled by the next graphic).
    for (UIVertex& v : mb.vertices) {
        const Vec4 p = m * Vec4(v.pos.x, v.pos.y, 0.f, 1.f);
        v.pos = {p.x, p.y};
        v.color.a *= groupAlpha;
    }
    if (!clip) {
        // Mesh indices count from the graphic's own first vertex; with 8 vertices already in the
        // list, index 2 becomes 10.
        const uint32_t base = static_cast<uint32_t>(out.vertices.size());
        out.vertices.insert(out.vertices.end(), mb.vertices.begin(), mb.vertices.end());
        for (uint32_t i : mb.indices) out.indices.push_back(base + i);
    } else {
        for (size_t i = 0; i + 2 < mb.indices.size(); i += 3) {
            const UIVertex& a = mb.vertices[mb.indices[i]];
            const UIVertex& b = mb.vertices[mb.indices[i + 1]];
            const UIVertex& c = mb.vertices[mb.indices[i + 2]];
            if (Inside(a.pos, *clip) && Inside(b.pos, *clip) && Inside(c.pos, *clip)) {
                const uint32_t base = static_cast<uint32_t>(out.vertices.size());
                out.vertices.push_back(a);
                out.vertices.push_back(b);
                out.vertices.push_back(c);
                out.indices.push_back(base);
                out.indices.push_back(base + 1);
                out.indices.push_back(base + 2);
            } else {
                AppendClipped(out, a, b, c, *clip);
            }
        }
    }
    // Counted from the growth of the list, because clipping can add or drop triangles.
    out.cmds.back().indexCount += static_cast<uint32_t>(out.indices.size()) - firstIndex;
}

// Draws a parent before its children, so children and later siblings land on top. Alpha and clip
// are passed by value: a change made here reaches the subtree but not the siblings.
void DrawTree(UIDrawList& out, Transform* t, float alpha, Rect clip, bool clipped) {
    GameObject* go = t->gameObject();
    if (!go->activeSelf()) return;
    if (auto* cg = go->GetComponent<CanvasGroup>(); cg && cg->isActiveAndEnabled()) {
        // Group alphas multiply down the tree, so 0.5 inside 0.5 draws at 0.25; at 0 the whole
        // subtree is skipped.
        alpha *= cg->alpha();
        if (alpha <= 0.f) return;
    }
    clip = ClipOf(go, clip, clipped);
    if (clipped && (clip.width <= 0.f || clip.height <= 0.f)) return;
    if (auto* g = go->GetComponent<Graphic>(); g && g->isActiveAndEnabled())
        AppendGraphic(out, g, alpha, clipped ? &clip : nullptr);
    for (int i = 0; i < t->childCount(); ++i) DrawTree(out, t->GetChild(i), alpha, clip, clipped);
}

}  // namespace

// Returns screen pixels per canvas unit. For a 1920x1080 screen and a 960x1080 reference, sx is 2
// and sy is 1: Expand gives 1 (canvas 1920x1080), Shrink gives 2 (canvas 960x540).
float ComputeCanvasScale(ScaleMode mode, ScreenMatchMode match, Vec2 screen, Vec2 reference, float matchWH,
                         float constantScale) {
    if (mode == ScaleMode::ConstantPixelSize) return constantScale > 0.f ? constantScale : 1.f;
    // Keeps zero sizes out of the divisions and logarithms below.
    if (screen.x <= 0.f || screen.y <= 0.f || reference.x <= 0.f || reference.y <= 0.f) return 1.f;
    const float sx = screen.x / reference.x, sy = screen.y / reference.y;
    switch (match) {
        case ScreenMatchMode::Expand:
            return std::min(sx, sy);
        case ScreenMatchMode::Shrink:
            return std::max(sx, sy);
        case ScreenMatchMode::MatchWidthOrHeight: {
            const float t = std::clamp(matchWH, 0.f, 1.f);
            // Blending logarithms treats doubling and halving as equal and opposite: sx = 2 and sy
            // = 0.5 at t = 0.5 give 1, where a plain average would give 1.25.
            return std::exp2(std::log2(sx) * (1.f - t) + std::log2(sy) * t);
        }
    }
    return 1.f;
}

RectTransform* Canvas::rectTransform() const {
    return gameObject()->rectTransform();
}

// Disabled canvases above are ignored, so a canvas can become a root when the one over it is
// switched off.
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

void Canvas::Awake() {
    // Breaks ties between equal sorting orders; it is kept across disabling, so toggling a canvas
    // doesn't reorder it.
    _serial = ++NextSerial();
}

void Canvas::OnEnable() {
    Enabled().push_back(this);
    // Forced, because the stored size and scale may still match from an earlier enable and would
    // skip the layout.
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
    // At scale 2, 1920x1080 pixels become 960x540 units. With the centred pivot and the position
    // at half the screen, the local corner (-480, -270) lands on pixel (0, 0).
    rt->SetSizeDelta(pixels / s);
    rt->SetLocalScale({s, s, 1.f});
    rt->SetLocalRotation(Quat(1.f, 0.f, 0.f, 0.f));
    rt->SetLocalPosition({pixels.x * 0.5f, pixels.y * 0.5f, 0.f});
}

// Replaces the list's contents. Nested canvases are drawn at their place in the hierarchy, where
// their sorting order plays no part.
void Canvas::BuildDrawList(UIDrawList& out) {
    out.Clear();
    DrawTree(out, transform(), 1.f, Rect{}, false);
}

// Returns the roots in ascending sorting order. The vector is shared: the next call rewrites it,
// so don't hold the reference across calls.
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

void Canvas::SetScreenSizeOverride(Vec2 pixels) {
    ScreenOverride() = pixels;
}

// The override counts only when both sides are positive, so setting it to zero returns to the real
// screen.
Vec2 Canvas::screenSize() {
    const Vec2 o = ScreenOverride();
    if (o.x > 0.f && o.y > 0.f) return o;
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

}  // namespace pf
