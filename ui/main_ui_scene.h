#pragma once
// The main scene's on-screen UI, built in code:
//
//   Canvas (screen space, scaled so the short side measures ScSizeM::CanvRefRes units)
//   ├─ TouchArea          full screen, behind everything: UIWholeTouchArea (touches that hit no
//   │                     button stir the fluid)
//   └─ MenuRoot           CanvasGrpHRoot of the menus; draws nothing, so free space falls through
//      └─ ScBtns          node of the on-screen buttons; fades them by touch focus:
//         │               UIHideScBtnsAtIdle (preference HideBtns) on the outer fade,
//         │               UIHideScBtnsWhileTch on the inner one
//         └─ Fade ─ FadeWhileTch ─ Next | Reset | Auto   buttons with press feedback and actions
//   EventSystem           with HInputModule
//
// The actions call ContentM (next look), PtclGenerator (refill the box) and AutoTapCtrler (auto tap
// on/off) when they exist; each action can be replaced through MainUiHooks (tests, tools).
// Call once while the main scene is being built. Main thread only.
#include <functional>

namespace pf {
class GameObject;
class Text;
}  // namespace pf
class UIWholeTouchArea;
class HInputModule;

struct MainUiHooks {
    std::function<void()> nextLook;       // default: select the content after the selected one
    std::function<void()> resetFluid;     // default: refill the box with the selected content
    std::function<bool()> toggleAutoTap;  // default: auto tap on at AUTO_TAP_ON or off; returns on
};

struct MainUiScene {
    pf::GameObject* canvas = nullptr;
    pf::GameObject* eventSystem = nullptr;
    HInputModule* inputModule = nullptr;
    UIWholeTouchArea* touchArea = nullptr;
    pf::GameObject* buttons = nullptr;  // the ScBtns node
    pf::GameObject* nextButton = nullptr;
    pf::GameObject* resetButton = nullptr;
    pf::GameObject* autoTapButton = nullptr;
    pf::Text* autoTapLabel = nullptr;
};

// The automatic tapper's frequency when switched on by the button (taps per ten frames).
inline constexpr float AUTO_TAP_ON = 3.f;

MainUiScene BuildMainUiScene(const MainUiHooks& hooks = {});
