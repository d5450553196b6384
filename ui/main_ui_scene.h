#pragma once
// The main scene's on-screen UI, built in code:
//
//   Canvas (screen space, scaled so the short side measures ScSizeM::CanvRefRes units)
//   ├─ TouchArea          full screen, behind everything: UIWholeTouchArea (touches that hit no
//   │                     button stir the fluid)
//   └─ MenuRoot           CanvasGrpHRoot of the menus; draws nothing, so free space falls through
//      └─ SafeArea        UIScrnSafeArea; UIPreDraw (the hidden pages draw once at start);
//         │               the page switcher (UISwapContents) of:
//         ├─ ScBtns       page 0: the on-screen buttons; fades them by touch focus:
//         │  │            UIHideScBtnsAtIdle (preference HideBtns: hidden, back while
//         │  │            touched, on mouse moves and on B) on the outer fade,
//         │  │            UIHideScBtnsWhileTch (out while touched, with HideBtns off) on the inner
//         │  └─ Fade ─ FadeWhileTch ─ Looks | Next | Reset | Auto | Settings   round buttons
//         ├─ ContMenu     page 1: the looks (ui/content_menu_scene.h)
//         ├─ Settings     page 2 (ui/settings_menu_scene.h)
//         └─ Debug        page 3, reachable when the preference DebugShowMenuBtn is set
//   └─ KeysHelp           over everything: the keys of a window on ? or F1 (ui/ui_keys_help.h)
//   EventSystem           with HInputModule
//
// The actions call ContentM (next look), PtclGenerator (refill the box) and AutoTapCtrler (auto tap
// on/off) when they exist; each action can be replaced through MainUiHooks (tests, tools).
// Pages: 0 shows the fluid with its buttons; opening a menu fades the buttons out.
// Call once while the main scene is being built. Main thread only.
#include <functional>

#include "ui/settings_menu_scene.h"

namespace pf {
class GameObject;
class Text;
}  // namespace pf
class UIWholeTouchArea;
class HInputModule;
class UIContCtrler;
class UISwapContents;
class UIKeysHelp;

struct MainUiHooks {
    std::function<void()> nextLook;       // default: select the content after the selected one
    std::function<void()> resetFluid;     // default: refill the box with the selected content
    std::function<bool()> toggleAutoTap;  // default: auto tap on at AUTO_TAP_ON or off; returns on
    int startPage = 0;                    // the page shown first (MainUiPage)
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
    pf::GameObject* looksButton = nullptr;
    pf::GameObject* settingsButton = nullptr;
    pf::GameObject* debugButton = nullptr;  // null unless DebugShowMenuBtn is set
    UISwapContents* pages = nullptr;
    UIContCtrler* contentMenu = nullptr;
    pf::GameObject* contentPage = nullptr;
    pf::GameObject* settingsPage = nullptr;
    pf::GameObject* debugPage = nullptr;
    SettingsMenu settings;
    UIKeysHelp* keysHelp = nullptr;  // the keys of a window, on ? or F1
};

enum MainUiPage { PAGE_MAIN = 0, PAGE_LOOKS = 1, PAGE_SETTINGS = 2, PAGE_DEBUG = 3 };

// The automatic tapper's frequency when switched on by the button (taps per ten frames).
inline constexpr float AUTO_TAP_ON = 3.f;

MainUiScene BuildMainUiScene(const MainUiHooks& hooks = {});
