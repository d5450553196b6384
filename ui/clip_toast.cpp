/*
 * Fills and fades a strip of text that the builder makes invisible at first. A static call finds
 * the current toast through a shared handle, sets the text at full alpha and starts a delayed
 * fade, whose tween carries the instance ID so that it can be cancelled.
 */
#include "ui/clip_toast.h"

#include "platform/scene/game_object.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_round_rect.h"
#include "platform/ui/ui_tweens.h"
#include "ui/menu_widgets.h"

namespace {
constexpr float WIDTH = 860.f, HEIGHT = 96.f, FROM_TOP = 150.f;  // UI units
}

void ClipToast::Show(const std::string& text) {
    if (ClipToast* t = s_toast.Get()) t->show(text);
}

void ClipToast::show(const std::string& text) {
    pf::Text* label = m_Label.Get();
    pf::CanvasGroup* group = m_Group.Get();
    if (!label || !group) return;
    label->SetText(text);
    // The fade of the previous text must go first, or it would keep pulling the alpha down under
    // the new one.
    pf::tw::Kill(GetInstanceID());
    group->SetAlpha(1.f);
    pf::DOFade(group, 0.f, FADE_SEC).SetDelay(SHOW_SEC).SetUpdate(true).SetId(GetInstanceID());
}

void ClipToast::OnDestroy() {
    pf::tw::Kill(GetInstanceID());
    // An older toast leaves the handle alone if a newer one has taken it over.
    if (s_toast.Get() == this) s_toast = nullptr;
}

ClipToast* BuildClipToast(pf::GameObject* canvas) {
    namespace mb = menu_build;
    namespace st = menu_style;
    pf::GameObject* go = mb::Anchored("ClipToast", canvas, {0.5f, 1.f}, {0.f, -FROM_TOP}, {WIDTH, HEIGHT});
    auto* group = go->AddComponent<pf::CanvasGroup>();
    group->SetAlpha(0.f);
    group->SetBlocksRaycasts(false);
    mb::RoundFill(go, st::PANEL_FADE, HEIGHT * 0.5f, 2.f, st::PANEL_EDGE)->SetRaycastTarget(false);
    pf::Text* label =
        mb::Label(go, "Text", "", st::SMALL, st::TEXT, static_cast<int>(pf::TextAnchor::MiddleCenter));
    auto* toast = go->AddComponent<ClipToast>();
    toast->m_Label = label;
    toast->m_Group = group;
    return toast;
}
