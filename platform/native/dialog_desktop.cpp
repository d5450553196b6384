// The desktop stand-in of the alert dialog plug-in: an in-app modal drawn with the UI toolkit.
//
// The modal is one persistent object tree on a canvas above every other (sorting order
// kSortingOrder): a full-screen backdrop that catches every touch (so nothing reaches the fluid or
// the menus behind it), and a centred panel with the title, the message and the buttons. Its input
// is read in the PreUpdate phase, before any component's Update, so a key it answers is used up
// before the app's back-key handler could see it.
#include <optional>

#include "platform/input/input.h"
#include "platform/native/dialog_plugin.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/rect_transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_round_rect.h"

namespace pf {
namespace {

constexpr int kSortingOrder = 30000;
constexpr float kRef = 1000.f;  // reference square of the canvas scaler, in canvas units
// The look of the app's menus (rounded card, pill buttons, the accent blue), so a dialog reads as
// part of the app. A button is 140 units tall: 48 dp on a phone 360 dp across.
constexpr float kPanelW = 840.f, kPanelH = 600.f, kPad = 44.f, kBtnH = 140.f, kBtnGap = 24.f;
constexpr float kRadius = 44.f, kBtnRadius = 30.f;
constexpr float kTitleSize = 50.f, kMsgSize = 36.f, kBtnSize = 38.f, kMinTextScale = 0.7f;
const Rgba kBackdrop{0.f, 0.f, 0.f, 0.45f};
const Rgba kPanel{0.075f, 0.085f, 0.115f, 0.94f};
const Rgba kPanelEdge{1.f, 1.f, 1.f, 0.10f};
const Rgba kBtnPositive{0.26f, 0.62f, 1.f, 1.f};
const Rgba kBtnNegative{1.f, 1.f, 1.f, 0.10f};
const Rgba kBtnNegativeEdge{1.f, 1.f, 1.f, 0.16f};
const Rgba kTextColor{0.95f, 0.96f, 0.98f, 1.f};

struct Modal {
    Handle<GameObject> root;
    Handle<Canvas> canvas;
    Handle<RectTransform> positive, negative;
    int hook = 0;
    // Where a mouse press began: +1 on the positive button, -1 on the negative one, 0 elsewhere.
    int pressedOn = 0;
};

Modal& M() {
    static Modal m;
    return m;
}

RectTransform* place(GameObject* go, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos, Vec2 size) {
    RectTransform* rt = go->rectTransform();
    rt->SetAnchorMin(anchorMin);
    rt->SetAnchorMax(anchorMax);
    rt->SetPivot({0.5f, 0.5f});
    rt->SetAnchoredPosition(pos);
    rt->SetSizeDelta(size);
    return rt;
}

UIRoundRect* RoundFill(GameObject* go, Rgba color, float radius, float outline, Rgba outlineColor) {
    auto* r = go->AddComponent<UIRoundRect>();
    r->SetColor(color);
    r->radius = radius;
    r->outlineWidth = outline;
    r->outlineColor = outlineColor;
    return r;
}

Text* label(GameObject* parent, const char* name, const std::string& text, float size, TextAnchor anchor,
            Vec2 pos, Vec2 box) {
    GameObject* go = GameObject::CreateUI(name, parent);
    place(go, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, box);
    auto* t = go->AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(size);
    t->SetMinFontSize(size * kMinTextScale);
    t->SetAlignment(anchor);
    t->SetColor(kTextColor);
    t->SetRaycastTarget(false);
    return t;
}

RectTransform* button(GameObject* panel, const char* name, const std::string& text, Rgba color, float x,
                      float w) {
    GameObject* go = GameObject::CreateUI(name, panel);
    RectTransform* rt =
        place(go, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, -kPanelH / 2 + kPad + kBtnH / 2}, {w, kBtnH});
    RoundFill(go, color, kBtnRadius, color.a < 1.f ? 2.f : 0.f, kBtnNegativeEdge);
    label(go, "Label", text, kBtnSize, TextAnchor::MiddleCenter, {0, 0}, {w - 28.f, kBtnH});
    return rt;
}

bool inside(RectTransform* rt, Vec2 p) {
    if (!rt) return false;
    Vec3 c[4];
    rt->GetWorldCorners(c);
    return p.x >= c[0].x && p.x <= c[2].x && p.y >= c[0].y && p.y <= c[2].y;
}

// +1 positive, -1 negative, 0 none.
int buttonAt(Vec2 p) {
    if (inside(M().positive.Get(), p)) return 1;
    if (inside(M().negative.Get(), p)) return -1;
    return 0;
}

void answer(int which) {
    if (which != 0) DialogPlugin::Press(which > 0);
}

void pollInput() {
    if (Canvas* c = M().canvas.Get()) c->Layout(Canvas::screenSize());
    if (Input::GetKeyDown(Key::Return)) {
        Input::UseKeyDown(Key::Return);
        return DialogPlugin::Press(true);
    }
    if (Input::GetKeyDown(Key::Escape)) {
        Input::UseKeyDown(Key::Escape);
        return DialogPlugin::Press(false);
    }
    for (const Touch& t : Input::touches()) {
        if (t.phase != TouchPhase::Ended) continue;
        const int b = buttonAt(t.position);
        if (b != 0 && b == buttonAt(t.rawPosition)) return answer(b);
    }
    if (Input::GetMouseButtonDown(0)) M().pressedOn = buttonAt(Input::mousePosition());
    if (Input::GetMouseButtonUp(0)) {
        const int b = buttonAt(Input::mousePosition());
        const int began = M().pressedOn;
        M().pressedOn = 0;
        if (b != 0 && b == began) return answer(b);
    }
}

void hide() {
    // A root that is gone means the engine was shut down, and its hooks with it.
    if (GameObject* go = M().root.Get()) {
        Engine::RemoveHook(M().hook);
        Object::Destroy(go);
    }
    M() = Modal{};
}

void show(const DialogView& v) {
    hide();
    GameObject* root = GameObject::CreateUI("NativeDialog");
    GameObject::DontDestroyOnLoad(root);
    root->SetActive(false);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->SetSortingOrder(kSortingOrder);
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->screenMatchMode = ScreenMatchMode::Expand;
    scaler->referenceResolution = {kRef, kRef};

    GameObject* backdrop = GameObject::CreateUI("Backdrop", root);
    place(backdrop, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    backdrop->AddComponent<UIImage>()->SetColor(kBackdrop);  // raycast target: swallows touches

    GameObject* panel = GameObject::CreateUI("Panel", root);
    place(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {kPanelW, kPanelH});
    RoundFill(panel, kPanel, kRadius, 2.f, kPanelEdge);
    const float textW = kPanelW - 2 * kPad;
    if (v.title)
        label(panel, "Title", *v.title, kTitleSize, TextAnchor::MiddleCenter, {0, kPanelH / 2 - kPad - 36.f},
              {textW, 72.f});
    const float msgTop = v.title ? kPanelH / 2 - kPad - 90.f : kPanelH / 2 - kPad;
    const float msgBottom = -kPanelH / 2 + kPad + kBtnH + 20.f;
    label(panel, "Message", v.message.value_or(""), kMsgSize, TextAnchor::MiddleCenter,
          {0, (msgTop + msgBottom) / 2}, {textW, msgTop - msgBottom});

    Modal& m = M();
    if (v.positive && v.negative) {
        const float w = (textW - kBtnGap) / 2;
        m.negative = button(panel, "NegativeBtn", *v.negative, kBtnNegative, -(w + kBtnGap) / 2, w);
        m.positive = button(panel, "PositiveBtn", *v.positive, kBtnPositive, (w + kBtnGap) / 2, w);
    } else if (v.positive) {
        m.positive = button(panel, "PositiveBtn", *v.positive, kBtnPositive, 0, textW * 0.6f);
    } else {
        m.negative = button(panel, "NegativeBtn", *v.negative, kBtnNegative, 0, textW * 0.6f);
    }
    root->SetActive(true);
    m.root = root;
    m.canvas = canvas;
    m.hook = Engine::AddHook(EnginePhase::PreUpdate, &pollInput);
}

}  // namespace

DialogPlugin::Backend DialogPlugin::DesktopBackend() {
    return {&show, &hide};
}

}  // namespace pf
