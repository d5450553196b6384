/*
 * Builds the loading screen's objects in code and hands the parts that change to a LoadingSceneM,
 * which runs the screen from then on. The canvas holds the backdrop, then the safe area with logo
 * and bar, then the black fill, and this order decides what covers what. Canvas and manager are
 * each made inactive and switched on when complete. SetQuickLoading has effect only if called
 * before the scene is built.
 */
#include "app/scenes/loading_scene.h"

#include "ads/ad_m.h"
#include "app/scenes/loading_logo.h"
#include "app/scenes/scene_ids.h"
#include "platform/scene/game_object.h"
#include "platform/scene/rect_transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/ui_image.h"
#include "render/loading_scene_m.h"
#include "render/ui_scrn_safe_area_for_loading_scene.h"
#include "screen/sc_size_m.h"

namespace scenes {
namespace {

bool s_quick = false;

// Above every menu canvas of the main scene.
constexpr int LOADING_CANVAS_ORDER = 1000;
const pf::Rgba BACKDROP{0.02f, 0.03f, 0.06f, 1.f};
const pf::Rgba TRACK_COLOR{1.f, 1.f, 1.f, 0.12f};
const pf::Rgba BAR_COLOR{0.45f, 0.75f, 1.f, 0.9f};
// Below the logo, in UI units from the centre: the pair stays together in either orientation.
constexpr float BAR_Y = -300.f;

// With anchors {0,0} and {1,1} and no size the object fills its parent; with both anchors at one
// point, `size` is its full size.
pf::GameObject* Place(const char* name, pf::GameObject* parent, pf::Vec2 anchorMin, pf::Vec2 anchorMax,
                      pf::Vec2 size = {0, 0}, pf::Vec2 pivot = {0.5f, 0.5f}) {
    pf::GameObject* go = pf::GameObject::CreateUI(name, parent);
    pf::RectTransform* rt = go->rectTransform();
    rt->SetAnchorMin(anchorMin);
    rt->SetAnchorMax(anchorMax);
    rt->SetPivot(pivot);
    rt->SetAnchoredPosition({0, 0});
    rt->SetSizeDelta(size);
    return go;
}

// Without a texture the image is a plain rectangle of the colour. It is no raycast target, so it
// takes no touches itself.
pf::UIImage* Plate(pf::GameObject* go, pf::Rgba color) {
    auto* img = go->AddComponent<pf::UIImage>();
    img->SetColor(color);
    img->SetRaycastTarget(false);
    return img;
}

}  // namespace

void SetQuickLoading(bool quick) {
    s_quick = quick;
}

void BuildLoadingScene() {
    pf::GameObject* canvas = pf::GameObject::CreateUI("LoadingCanvas");
    // Components on an active object are enabled as they are attached, so the canvas stays off
    // until its tree is whole.
    canvas->SetActive(false);
    canvas->AddComponent<pf::Canvas>()->SetSortingOrder(LOADING_CANVAS_ORDER);
    auto* scaler = canvas->AddComponent<pf::CanvasScaler>();
    scaler->screenMatchMode = pf::ScreenMatchMode::Expand;
    // The reference is square, so turning the screen on its side leaves the scale unchanged.
    scaler->referenceResolution = {ScSizeM::CanvRefRes, ScSizeM::CanvRefRes};
    auto* screen = canvas->AddComponent<pf::CanvasGroup>();
    Plate(Place("Backdrop", canvas, {0, 0}, {1, 1}), BACKDROP);
    // The logo and the bar keep clear of a notch or a home bar; backdrop and fill cover it all.
    pf::GameObject* safe = Place("SafeArea", canvas, {0, 0}, {1, 1});
    safe->AddComponent<UIScrnSafeAreaForLoadingScene>();

    pf::GameObject* logo = BuildLoadingLogo(safe);
    auto* logoCG = logo->GetComponent<pf::CanvasGroup>();

    pf::GameObject* barGroup = Place("LoadingBarGroup", safe, {0.5f, 0.5f}, {0.5f, 0.5f}, {420.f, 10.f});
    barGroup->rectTransform()->SetAnchoredPosition({0.f, BAR_Y});
    auto* barCG = barGroup->AddComponent<pf::CanvasGroup>();
    Plate(Place("Track", barGroup, {0, 0}, {1, 1}), TRACK_COLOR);
    // The pivot sits on the left edge, so a horizontal scale keeps that end still: at 0.5 the bar
    // would cover the left 210 of the track's 420 units.
    pf::GameObject* bar = Place("Bar", barGroup, {0, 0}, {1, 1}, {0, 0}, {0.f, 0.5f});
    Plate(bar, BAR_COLOR);

    // Created after the safe area so that it covers logo and bar; its own group gives it an alpha
    // apart from theirs.
    pf::GameObject* fill = Place("FillBlack", canvas, {0, 0}, {1, 1});
    Plate(fill, pf::Rgba(0, 0, 0, 1));
    auto* fillCG = fill->AddComponent<pf::CanvasGroup>();
    canvas->SetActive(true);

    pf::GameObject* go = pf::GameObject::Create("LoadingSceneM");
    // Off until its fields are set: otherwise the manager would be enabled with null references to
    // the canvas parts above.
    go->SetActive(false);
    auto* m = go->AddComponent<LoadingSceneM>();
    m->m_CanvasGrp = screen;
    m->m_FillBlackCG = fillCG;
    m->m_LoadingBarCG = barCG;
    m->m_LoadingBar = bar->rectTransform();
    m->m_Logo = logoCG;
    m->m_LogoTra = logo->transform();
    m->m_MainScene = MAIN;
    m->m_LoadingScene = LOADING;
    m->PreLoadShaders = ShaderVariantsOfContents();
    if (s_quick) {
        // The duration belongs to this one manager, while the flag below is static; both are set
        // before the manager is switched on.
        m->m_FadeOutDuration = 0.25f;
        LoadingSceneM::s_quick = true;
    }
    // Passed as a callback, so building the scene does not itself start the advertising.
    LoadingSceneM::s_initAds = HCallback<>(&AdM::Init);
    go->SetActive(true);
}

}  // namespace scenes
