#include "app/scenes/loading_logo.h"

#include "platform/gfx/gfx_device.h"
#include "platform/gfx/texture.h"
#include "platform/scene/game_object.h"
#include "platform/scene/rect_transform.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_image.h"
#include "ui/sdf_shapes.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace scenes {
namespace {

using sdf::V;

const pf::Rgba DROP_COLOR{0.45f, 0.75f, 1.f, 1.f};
const pf::Rgba GLOW_COLOR{0.3f, 0.6f, 1.f, 0.55f};
const pf::Rgba WORD_COLOR{0.78f, 0.9f, 1.f, 1.f};
const pf::Rgba WORD_GLOW_COLOR{0.3f, 0.6f, 1.f, 0.22f};
constexpr float DROP_SIDE = 250.f;  // UI units
constexpr float GLOW_SIDE = DROP_SIDE * 2.f;
constexpr float DROP_Y = 115.f, WORD_Y = -150.f;
constexpr float WORD_SIZE = 170.f;
constexpr int TEX_SIDE = 256;

// The drop in its square: a round belly low down, tapering to a point near the top.
float Drop(V p) {
    return sdf::UnevenCapsule(p, {0.f, -0.36f}, 0.54f, 0.02f, 1.22f);
}

// Lit from the bottom as water is (it gathers the light below it), clear towards the tip.
float DropBody(V p, float px) {
    return sdf::Coverage(Drop(p), px) * std::clamp(0.95f - 0.3f * p.y, 0.6f, 1.f);
}

float DropHighlight(V p, float px) {
    const float arc = sdf::Arc(p, {0.f, -0.36f}, 0.36f, 0.06f, 0.58f * sdf::PI, 0.9f * sdf::PI);
    return 0.9f * sdf::Coverage(sdf::Union(arc, sdf::Circle(p, {-0.13f, 0.3f}, 0.045f)), px);
}

// Falls off with the distance from the drop's edge; the glow's square is twice the drop's.
float Glow(V p, float /*px*/) {
    const float d = std::max(0.f, Drop(p * 2.f) * 0.5f);
    return std::exp(-d / 0.12f) * (1.f - std::clamp(sdf::Len(p) - 0.8f, 0.f, 0.2f) / 0.2f);
}

// A wide soft disc behind the word.
float Haze(V p, float /*px*/) {
    const float r = sdf::Len(p);
    return std::exp(-r * r * 4.f) * (1.f - std::clamp(r - 0.8f, 0.f, 0.2f) / 0.2f);
}

std::shared_ptr<pf::Texture> ShapeTexture(float (*alpha)(V, float)) {
    if (!pf::GfxDevice::current()) return nullptr;
    return pf::Texture::FromImage(
        sdf::RasterizeAlpha(TEX_SIDE, alpha),
        {pf::TextureFormat::RGBA8, pf::FilterMode::Bilinear, pf::WrapMode::Clamp, true});
}

pf::GameObject* Centred(const char* name, pf::GameObject* parent, pf::Vec2 at, pf::Vec2 size) {
    pf::GameObject* go = pf::GameObject::CreateUI(name, parent);
    pf::RectTransform* rt = go->rectTransform();
    rt->SetAnchorMin({0.5f, 0.5f});
    rt->SetAnchorMax({0.5f, 0.5f});
    rt->SetAnchoredPosition(at);
    rt->SetSizeDelta(size);
    return go;
}

void Shape(const char* name, pf::GameObject* parent, pf::Vec2 at, pf::Vec2 size, float (*alpha)(V, float),
           pf::Rgba color) {
    std::shared_ptr<pf::Texture> tex = ShapeTexture(alpha);
    if (!tex) return;  // an image without its texture would be a plain rectangle
    auto* img = Centred(name, parent, at, size)->AddComponent<pf::UIImage>();
    img->SetTexture(std::move(tex));
    img->SetColor(color);
    img->SetRaycastTarget(false);
}

}  // namespace

pf::GameObject* BuildLoadingLogo(pf::GameObject* parent) {
    pf::GameObject* logo = Centred("Logo", parent, {0.f, 60.f}, {760.f, 560.f});
    logo->AddComponent<pf::CanvasGroup>();
    Shape("Glow", logo, {0.f, DROP_Y}, {GLOW_SIDE, GLOW_SIDE}, &Glow, GLOW_COLOR);
    Shape("WordGlow", logo, {0.f, WORD_Y}, {760.f, 300.f}, &Haze, WORD_GLOW_COLOR);
    Shape("Drop", logo, {0.f, DROP_Y}, {DROP_SIDE, DROP_SIDE}, &DropBody, DROP_COLOR);
    Shape("Highlight", logo, {0.f, DROP_Y}, {DROP_SIDE, DROP_SIDE}, &DropHighlight, {1.f, 1.f, 1.f, 1.f});

    auto* word = Centred("Word", logo, {0.f, WORD_Y}, {760.f, 220.f})->AddComponent<pf::Text>();
    word->SetText("Slosh");
    word->SetFontSize(WORD_SIZE);
    word->SetAlignment(pf::TextAnchor::MiddleCenter);
    word->SetColor(WORD_COLOR);
    word->SetRaycastTarget(false);
    return logo;
}

}  // namespace scenes
