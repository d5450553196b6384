/*
 * Builds the rects, plates, labels and buttons that the menus are put together from. The layout
 * helpers set anchors, pivot and offsets, mostly on a UI object they create; RoundFill, Label and
 * Icon supply the graphics, and the two button makers combine these with a press effect and a
 * click action. Nothing is kept between calls: new objects hang under the given parent, and the
 * returned pointers let callers adjust them further.
 */
#include "ui/menu_widgets.h"

#include "platform/scene/game_object.h"
#include "platform/scene/rect_transform.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_round_rect.h"
#include "ui/localize_text.h"
#include "ui/menu_text.h"
#include "ui/ui_button_actions.h"
#include "ui/ui_button_figure.h"

#include <algorithm>

namespace menu_build {

void Stretch(pf::RectTransform* rt, pf::Vec2 offMin, pf::Vec2 offMax) {
    // Offsets are measured from the anchors, so the anchors are set first. A positive offMin and a
    // negative offMax pull the edges inwards; the opposite signs push them beyond the parent.
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetOffsetMin(offMin);
    rt->SetOffsetMax(offMax);
}

pf::GameObject* Stretched(const char* name, pf::GameObject* parent, pf::Vec2 offMin, pf::Vec2 offMax) {
    pf::GameObject* go = pf::GameObject::CreateUI(name, parent);
    Stretch(go->rectTransform(), offMin, offMax);
    return go;
}

pf::GameObject* Anchored(const char* name, pf::GameObject* parent, pf::Vec2 anchor, pf::Vec2 pos,
                         pf::Vec2 size) {
    pf::GameObject* go = pf::GameObject::CreateUI(name, parent);
    pf::RectTransform* rt = go->rectTransform();
    rt->SetAnchorMin(anchor);
    rt->SetAnchorMax(anchor);
    // With the pivot on the anchor, pos {0, 0} puts the rect flush against that edge or corner:
    // anchor {1, 0.5} touches the parent's right side from within.
    rt->SetPivot(anchor);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return go;
}

pf::GameObject* TopRow(const char* name, pf::GameObject* parent, float top, float height, float inset) {
    pf::GameObject* go = pf::GameObject::CreateUI(name, parent);
    pf::RectTransform* rt = go->rectTransform();
    rt->SetAnchorMin({0, 1});
    rt->SetAnchorMax({1, 1});
    rt->SetPivot({0.5f, 1});
    // The width is relative to the parent: an inset of 18 in a parent 1000 wide leaves 1000 - 36 =
    // 964. y points up, so a row further down has a more negative position.
    rt->SetSizeDelta({-2.f * inset, height});
    rt->SetAnchoredPosition({0, -top});
    return go;
}

pf::UIRoundRect* RoundFill(pf::GameObject* go, pf::Rgba color, float radius, float outline,
                           pf::Rgba outlineColor) {
    auto* r = go->AddComponent<pf::UIRoundRect>();
    r->SetColor(color);
    r->radius = radius;
    r->outlineWidth = outline;
    r->outlineColor = outlineColor;
    return r;
}

pf::Text* Label(pf::GameObject* parent, const char* name, const std::string& key, float size, pf::Rgba color,
                int alignment, const std::string& text) {
    pf::GameObject* go = Stretched(name, parent);
    auto* t = go->AddComponent<pf::Text>();
    t->SetFontSize(size);
    t->SetMinFontSize(size * menu_style::MIN_TEXT_SCALE);
    t->SetColor(color);
    t->SetAlignment(static_cast<pf::TextAnchor>(alignment));
    t->SetRaycastTarget(false);
    t->SetText(key.empty() ? text : MenuText(key));
    // A label without a key gets no LocalizeText here, so its caller is free to set the text or
    // add one later.
    if (!key.empty()) go->AddComponent<LocalizeText>()->m_LocalizationKey = key;
    return t;
}

pf::UIImage* Icon(pf::GameObject* parent, MenuIcon icon, float size, pf::Rgba color) {
    pf::GameObject* go = Anchored("Icon", parent, {0.5f, 0.5f}, {0, 0}, {size, size});
    auto* img = go->AddComponent<pf::UIImage>();
    img->SetTexture(MenuIconTexture(icon));
    img->SetColor(color);
    img->SetRaycastTarget(false);
    return img;
}

pf::GameObject* CircleButton(const char* name, pf::GameObject* parent, MenuIcon icon, float diameter,
                             std::function<void()> action) {
    // An 84-unit button gets a touch square of 136 while its plate stays 84 across, so neighbours
    // need room for the larger size.
    const float hit = std::max(diameter, menu_style::TOUCH_MIN);
    pf::GameObject* go = Anchored(name, parent, {0.5f, 0.5f}, {0, 0}, {hit, hit});
    go->AddComponent<pf::EmptyGraphic>();
    pf::GameObject* plateGo = Anchored("Plate", go, {0.5f, 0.5f}, {0, 0}, {diameter, diameter});
    pf::UIRoundRect* plate =
        RoundFill(plateGo, menu_style::PLATE, diameter * 0.5f, 3.f, menu_style::PLATE_EDGE);
    plate->SetRaycastTarget(false);
    Icon(plateGo, icon, diameter * 0.46f, menu_style::TEXT);
    auto* look = go->AddComponent<UIButtonChangeImageSizeAndColor>();
    look->m_GraphicList.emplace_back(plate);
    look->size = 1.08f;
    look->tintColor = {0.75f, 0.75f, 0.75f, 1.f};
    go->AddComponent<UIButtonOnClickAction>()->OnClickActions.Add(std::move(action));
    return go;
}

pf::GameObject* PillButton(const char* name, pf::GameObject* parent, const std::string& key,
                           std::function<void()> action) {
    // The new rect has no layout of its own yet; the caller has to place it, for instance with
    // Stretch.
    pf::GameObject* go = pf::GameObject::CreateUI(name, parent);
    pf::UIRoundRect* plate =
        RoundFill(go, {1.f, 1.f, 1.f, 0.10f}, menu_style::ROW_RADIUS, 2.f, {1.f, 1.f, 1.f, 0.16f});
    Label(go, "Label", key, menu_style::BODY, menu_style::TEXT,
          static_cast<int>(pf::TextAnchor::MiddleCenter));
    auto* look = go->AddComponent<UIButtonChangeImageSizeAndColor>();
    look->m_GraphicList.emplace_back(plate);
    look->size = 1.04f;
    look->tintColor = {0.6f, 0.6f, 0.6f, 1.f};
    go->AddComponent<UIButtonOnClickAction>()->OnClickActions.Add(std::move(action));
    return go;
}

}  // namespace menu_build
