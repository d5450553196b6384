/*
 * Finds the graphics under a screen point by walking the canvas hierarchies. Both entry points go
 * through the root canvases from the back of the list. RaycastFirst searches each in reverse draw
 * order and stops at its first hit, while RaycastAll walks in draw order and then reverses that
 * canvas's hits. Inactive objects, blocking groups and masks cut off whole subtrees in both walks.
 */
#include "platform/ui/raycast.h"

#include "platform/scene/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_rect_mask.h"

#include <algorithm>

namespace pf {
namespace {

bool Blocked(GameObject* go) {
    auto* cg = go->GetComponent<CanvasGroup>();
    return cg && cg->isActiveAndEnabled() && !cg->blocksRaycasts();
}

// A point outside a mask reaches nothing below it.
bool MaskedOut(GameObject* go, Vec2 p) {
    auto* m = go->GetComponent<UIRectMask>();
    return m && m->isActiveAndEnabled() && !m->Contains(p);
}

// Sets out only on success, so a failed test leaves the caller's pointer as it was.
bool Hittable(GameObject* go, Vec2 p, Graphic*& out) {
    auto* g = go->GetComponent<Graphic>();
    if (!g || !g->isActiveAndEnabled() || !g->raycastTarget() || !g->HitTest(p)) return false;
    out = g;
    return true;
}

// Children drawn later lie on top, so the walk visits children last-to-first before the node.
bool FirstHit(Transform* t, Vec2 p, Graphic*& out) {
    GameObject* go = t->gameObject();
    if (!go->activeSelf() || Blocked(go) || MaskedOut(go, p)) return false;
    // With children A, B and C, C's whole subtree is searched first, then B's, then A's, and the
    // node itself last because its children cover it.
    for (int i = t->childCount() - 1; i >= 0; --i) {
        if (FirstHit(t->GetChild(i), p, out)) return true;
    }
    return Hittable(go, p, out);
}

void AllHits(Transform* t, Vec2 p, int sortingOrder, int& depth, std::vector<RaycastResult>& out) {
    GameObject* go = t->gameObject();
    if (!go->activeSelf() || Blocked(go) || MaskedOut(go, p)) return;
    Graphic* g = nullptr;
    // The number is taken before the hit test, so visited nodes that miss count too: if the root
    // misses and its first child hits, that child gets depth 1. Subtrees cut off above use no
    // numbers.
    const int myDepth = depth++;
    if (Hittable(go, p, g)) {
        RaycastResult r;
        r.gameObject = Handle<GameObject>(go);
        r.graphic = Handle<Graphic>(g);
        r.screenPosition = p;
        r.sortingOrder = sortingOrder;
        r.depth = myDepth;
        out.push_back(r);
    }
    for (int i = 0; i < t->childCount(); ++i) AllHits(t->GetChild(i), p, sortingOrder, depth, out);
}

}  // namespace

bool RaycastFirst(Vec2 p, RaycastResult& out) {
    out.Clear();
    const auto& roots = Canvas::RootCanvases();
    for (size_t i = roots.size(); i-- > 0;) {
        Canvas* c = roots[i];
        // Groups above the canvas lie outside the walk, so they are checked here; a group on the
        // canvas object itself is handled by Blocked.
        if (!GroupsAllowRaycast(c->transform()->parent())) continue;
        Graphic* g = nullptr;
        if (FirstHit(c->transform(), p, g)) {
            out.gameObject = Handle<GameObject>(g->gameObject());
            out.graphic = Handle<Graphic>(g);
            out.screenPosition = p;
            out.sortingOrder = c->sortingOrder();
            return true;
        }
    }
    return false;
}

void RaycastAll(Vec2 p, std::vector<RaycastResult>& out) {
    out.clear();
    const auto& roots = Canvas::RootCanvases();
    for (size_t i = roots.size(); i-- > 0;) {
        Canvas* c = roots[i];
        if (!GroupsAllowRaycast(c->transform()->parent())) continue;
        // Marks where this canvas's hits begin, so that the reversal leaves those of earlier
        // canvases in place.
        const size_t first = out.size();
        int depth = 0;
        AllHits(c->transform(), p, c->sortingOrder(), depth, out);
        // Topmost first within the canvas: the walk produced them in draw order.
        std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
    }
}

}  // namespace pf
