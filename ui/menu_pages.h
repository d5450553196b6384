#pragma once
// The frame every menu page shares, built in code:
//
//   Page            node of the visibility tree (CanvasGroupH); the page switcher fades it.
//                   Blur and darkening of the fluid behind follow its opacity; while shown it
//                   allows screen rotation, holds the back key (close) and, for settings, saves
//                   the preferences when it hides.
//   ├─ Backdrop     the whole screen (also inside the safe area); a tap outside the panel closes
//   └─ Area         the safe area minus the menu margins
//      └─ Panel     rounded card, as wide as the area up to maxWidth, centred
//         ├─ Header title and a close button
//         └─ View   scroll view (masked) ─ Content (grows downwards from the top)
//                   with a scroll cue at each end, shown while content lies beyond it
//
// Main thread only; call while building a scene, under an inactive canvas.
#include <functional>
#include <string>

namespace pf {
class GameObject;
class RectTransform;
}  // namespace pf
class HScrollRect;
class UISwapContents;

struct MenuPage {
    pf::GameObject* page = nullptr;
    pf::GameObject* panel = nullptr;
    pf::GameObject* content = nullptr;  // scroll content: anchored to the view's top, stretched across
    HScrollRect* view = nullptr;
};

struct MenuPageLayout {
    const char* name = "Page";
    std::string titleKey;
    float maxWidth = 1000.f;
    float maxHeight = 100000.f;
    bool allowRotation = true;
};

MenuPage BuildMenuPage(pf::GameObject* parent, pf::GameObject* canvas, const MenuPageLayout& layout,
                       std::function<void()> close);

// Sets the scroll content's height (its width follows the view).
void SetContentHeight(pf::GameObject* content, float height);
