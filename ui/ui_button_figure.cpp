/*
 * Moves a button between its resting look and a pressed look. The touch callbacks of
 * UIButtonChangeFigureBase keep two flags, isEnterProc for the look and isContain for where the
 * finger is, and reach the subclass through enterAnimation at once or exitAnimation after a short
 * delay. Resting colours or sizes are recorded in Awake, index by index beside the target list, so
 * that list must be filled before then. Tweens and delayed calls share the instance id, so one
 * kill clears whatever still runs before another look starts.
 */
#include "ui/ui_button_figure.h"

#include "core/tw_helper.h"
#include "platform/scene/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_tweens.h"

namespace {

constexpr float LEAVE_DELAY = 0.005f;

// The pressed colour: the tint itself, or the recorded colour shifted by 2 × tint − 1 (a mid-grey
// tint leaves it unchanged, lighter tints brighten, darker ones darken; not clamped).
pf::Rgba PressedColor(pf::Rgba recorded, pf::Rgba tint, bool replace) {
    // With replace off, a recorded channel of 0.5 and a tint of 0.75 give 0.5 + 0.5 = 1, and a
    // tint of 0.25 gives 0. Alpha is shifted in the same way, so a tint alpha of 0.5 keeps it.
    return replace ? tint : recorded + (tint * 2.f - pf::Rgba(1.f));
}

void RecordColors(const std::vector<pf::Handle<pf::Graphic>>& graphics, std::vector<pf::Rgba>& out) {
    out.clear();
    for (const auto& h : graphics) {
        pf::Graphic* g = h.Get();
        // An empty handle still gets an entry (white), which keeps index i the same target in both
        // lists.
        out.push_back(g ? g->color() : pf::Rgba(1.f));
    }
}

}  // namespace

// --- common steps ------------------------------------------------------------------------------

void UIButtonChangeFigureBase::OnFirstTchDown(PointerData&) {
    // Down starts the animation even when isEnterProc is already set, as it is after a look held
    // by keepFigTchUpInside.
    isEnterProc = true;
    isContain = true;
    enterAnimation();
}

void UIButtonChangeFigureBase::OnFirstTchEnter(PointerData&) {
    // Noted before the early return because OnFirstTchUp needs isContain even when ignoreAreaInOut
    // is set.
    isContain = true;
    if (ignoreAreaInOut || isEnterProc) return;
    isEnterProc = true;
    enterAnimation();
}

void UIButtonChangeFigureBase::OnFirstTchExit(PointerData&) {
    isContain = false;
    if (!ignoreAreaInOut) leave();
}

void UIButtonChangeFigureBase::OnFirstTchUp(PointerData&) {
    // isEnterProc stays true here, so the look holds and a later leave can still end it.
    if (keepFigTchUpInside && isContain) return;
    leave();
}

void UIButtonChangeFigureBase::OnFirstTchCancel(PointerData&) { leave(); }

void UIButtonChangeFigureBase::leave() {
    // Makes the return start once per press: when an exit has already begun it, the Up that
    // follows outside finds the flag false and does nothing.
    if (!isEnterProc) return;
    isEnterProc = false;
    // The enter tween keeps running through the delay; exitAnimation kills it when it starts.
    TwHelper::DelayActRT(GetInstanceID(), LEAVE_DELAY, [this]() { exitAnimation(); });
}

// The delayed call in leave captures this, so it must not outlive the component.
void UIButtonChangeFigureBase::OnDestroy() { TwHelper::AllKillByID(GetInstanceID()); }

// --- recorded colours --------------------------------------------------------------------------

void UIButtonChangeColorBase::Awake() { RecordColors(m_GraphicList, defaultColorList); }

void UIButtonChangeColorBase::OnDestroy() {
    UIButtonChangeFigureBase::OnDestroy();
    defaultColorList.clear();
}

// --- colour ------------------------------------------------------------------------------------

void UIButtonChangeImageColor::OnShowed() {
    TwHelper::AllKillByID(GetInstanceID());
    // Both sizes bound the loop, so a graphic added after Awake has no recorded colour and is left
    // alone.
    for (size_t i = 0; i < m_GraphicList.size() && i < defaultColorList.size(); ++i) {
        if (pf::Graphic* g = m_GraphicList[i].Get()) g->SetColor(defaultColorList[i]);
    }
}

void UIButtonChangeImageColor::enterAnimation() {
    const int id = GetInstanceID();
    // Stops a running fade and also the pending call from leave, which would otherwise undo this
    // press a moment later.
    TwHelper::AllKillByID(id);
    for (size_t i = 0; i < m_GraphicList.size() && i < defaultColorList.size(); ++i) {
        if (pf::Graphic* g = m_GraphicList[i].Get()) {
            pf::DOColor(g, PressedColor(defaultColorList[i], tintColor, replaceColor), enterDuration)
                .SetEase(pf::tw::Ease::OutCubic)
                .SetId(id)
                .SetUpdate(true);
        }
    }
}

void UIButtonChangeImageColor::exitAnimation() {
    const int id = GetInstanceID();
    TwHelper::AllKillByID(id);
    for (size_t i = 0; i < m_GraphicList.size() && i < defaultColorList.size(); ++i) {
        if (pf::Graphic* g = m_GraphicList[i].Get()) {
            pf::DOColor(g, defaultColorList[i], exitDuration).SetEase(pf::tw::Ease::OutCubic).SetId(id).SetUpdate(true);
        }
    }
}

// --- size --------------------------------------------------------------------------------------

void UIButtonChangeImageSize::Awake() {
    defaultSizes.clear();
    for (const auto& h : m_TargetList) {
        pf::Transform* t = h.Get();
        defaultSizes.push_back(t ? t->localScale() : pf::Vec3(1.f));
    }
}

void UIButtonChangeImageSize::OnShowed() {
    TwHelper::AllKillByID(GetInstanceID());
    for (size_t i = 0; i < m_TargetList.size() && i < defaultSizes.size(); ++i) {
        if (pf::Transform* t = m_TargetList[i].Get()) t->SetLocalScale(defaultSizes[i]);
    }
}

void UIButtonChangeImageSize::enterAnimation() {
    const int id = GetInstanceID();
    TwHelper::AllKillByID(id);
    for (size_t i = 0; i < m_TargetList.size() && i < defaultSizes.size(); ++i) {
        if (pf::Transform* t = m_TargetList[i].Get()) {
            // Scales relative to the recorded size: a target resting at 0.5 with size 1.2 grows to
            // 0.6.
            pf::DOScale(t, defaultSizes[i] * size, enterDuration).SetEase(enterEase).SetId(id).SetUpdate(true);
        }
    }
}

void UIButtonChangeImageSize::exitAnimation() {
    const int id = GetInstanceID();
    TwHelper::AllKillByID(id);
    for (size_t i = 0; i < m_TargetList.size() && i < defaultSizes.size(); ++i) {
        if (pf::Transform* t = m_TargetList[i].Get()) {
            pf::DOScale(t, defaultSizes[i], exitDuration).SetEase(exitEase).SetId(id).SetUpdate(true);
        }
    }
}

// --- size and colour ---------------------------------------------------------------------------

void UIButtonChangeImageSizeAndColor::OnShowed() {
    TwHelper::AllKillByID(GetInstanceID());
    for (size_t i = 0; i < m_GraphicList.size() && i < defaultColorList.size(); ++i) {
        if (pf::Graphic* g = m_GraphicList[i].Get()) {
            g->SetColor(defaultColorList[i]);
            g->transform()->SetLocalScale(pf::Vec3(1.f));
        }
    }
}

void UIButtonChangeImageSizeAndColor::enterAnimation() {
    const int id = GetInstanceID();
    TwHelper::AllKillByID(id);
    for (size_t i = 0; i < m_GraphicList.size() && i < defaultColorList.size(); ++i) {
        pf::Graphic* g = m_GraphicList[i].Get();
        if (!g) continue;
        pf::DOColor(g, PressedColor(defaultColorList[i], tintColor, replaceColor), enterDuration)
            .SetEase(enterEase)
            .SetId(id)
            .SetUpdate(true);
        // Each press grows from 1, even when it interrupts a return that was still part of the way
        // down. The colour has no such reset and fades on from where it is.
        g->transform()->SetLocalScale(pf::Vec3(1.f));
        pf::DOScale(g->transform(), pf::Vec3(size), enterDuration).SetEase(enterEase).SetId(id).SetUpdate(true);
    }
}

void UIButtonChangeImageSizeAndColor::exitAnimation() {
    const int id = GetInstanceID();
    TwHelper::AllKillByID(id);
    for (size_t i = 0; i < m_GraphicList.size() && i < defaultColorList.size(); ++i) {
        pf::Graphic* g = m_GraphicList[i].Get();
        if (!g) continue;
        pf::DOColor(g, defaultColorList[i], exitDuration).SetEase(exitEase).SetId(id).SetUpdate(true);
        pf::DOScale(g->transform(), pf::Vec3(1.f), exitDuration).SetEase(exitEase).SetId(id).SetUpdate(true);
    }
}
