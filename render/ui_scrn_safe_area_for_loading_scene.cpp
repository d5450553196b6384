/*
 * Polls the screen size and turns the vertical span of the safe area into anchors, as fractions of
 * the screen height.
 */
#include "render/ui_scrn_safe_area_for_loading_scene.h"

#include "platform/device/screen.h"
#include "platform/scene/game_object.h"
#include "platform/scene/rect_transform.h"

void UIScrnSafeAreaForLoadingScene::Awake() {
    _tra = gameObject()->rectTransform();
}

void UIScrnSafeAreaForLoadingScene::Update() {
    const int w = pf::Screen::width(), h = pf::Screen::height();
    if (w == preW && h == preH) return;
    preW = w;
    preH = h;
    apply(w, h);
}

void UIScrnSafeAreaForLoadingScene::apply(int w, int h) {
    pf::RectTransform* rt = _tra.Get();
    if (!rt || w <= 0 || h <= 0) return;
    const pf::Rect sa = pf::Screen::safeArea();  // the whole screen when the platform has none
    if (sa == _lastSafeArea) return;
    const float fh = float(h);
    // On a screen 2000 pixels high, a safe area at y = 100 with height 1800 gives anchors 0.05 and
    // 0.95.
    rt->SetAnchorMin({0.f, sa.y / fh});
    rt->SetAnchorMax({1.f, (sa.y + sa.height) / fh});
    _lastSafeArea = sa;
}
