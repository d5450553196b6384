#pragma once
// Building blocks of the menus built in code: one look for every panel, row, button and label,
// so the menus share spacing, corner radii, colours and type sizes. Lengths are UI units (the
// canvas's short side measures 1000). Main thread only; call while building a scene.
#include <functional>
#include <string>

#include "platform/base/types.h"
#include "ui/menu_icons.h"

namespace pf {
class GameObject;
class RectTransform;
class Text;
class UIImage;
class UIRoundRect;
}  // namespace pf

namespace menu_style {
inline constexpr pf::Rgba PANEL{0.075f, 0.085f, 0.115f, 0.74f};
inline constexpr pf::Rgba PANEL_EDGE{1.f, 1.f, 1.f, 0.10f};
// What a list fades into at a cut edge: the panel's colour, nearly opaque.
inline constexpr pf::Rgba PANEL_FADE{0.075f, 0.085f, 0.115f, 0.92f};
inline constexpr pf::Rgba ROW{1.f, 1.f, 1.f, 0.055f};
inline constexpr pf::Rgba TEXT{0.95f, 0.96f, 0.98f, 1.f};
inline constexpr pf::Rgba TEXT_DIM{0.66f, 0.70f, 0.78f, 1.f};
inline constexpr pf::Rgba ACCENT{0.26f, 0.62f, 1.f, 1.f};
inline constexpr pf::Rgba TRACK{1.f, 1.f, 1.f, 0.16f};
inline constexpr pf::Rgba PLATE{0.05f, 0.06f, 0.09f, 0.78f};
inline constexpr pf::Rgba PLATE_EDGE{1.f, 1.f, 1.f, 0.38f};
inline constexpr float PAD = 36.f;         // inside panels and rows
inline constexpr float GAP = 18.f;         // between rows
inline constexpr float RADIUS = 44.f;      // panels
inline constexpr float ROW_RADIUS = 30.f;  // rows and pills
inline constexpr float TITLE = 50.f;       // type sizes
inline constexpr float BODY = 36.f;
inline constexpr float SMALL = 30.f;
// Labels that would not fit their box at their size are set smaller, down to this share of it.
inline constexpr float MIN_TEXT_SCALE = 0.7f;
// The least side of anything a finger taps: 48 dp on the narrowest phone we lay out for (360 dp
// across, where the short side's 1000 units are 0.36 dp each).
inline constexpr float TOUCH_MIN = 136.f;
}  // namespace menu_style

namespace menu_build {

void Stretch(pf::RectTransform* rt, pf::Vec2 offMin = {0, 0}, pf::Vec2 offMax = {0, 0});
pf::GameObject* Stretched(const char* name, pf::GameObject* parent, pf::Vec2 offMin = {0, 0},
                          pf::Vec2 offMax = {0, 0});
// A rect anchored at one point of its parent (anchor = pivot), at `pos` from it, of `size`.
pf::GameObject* Anchored(const char* name, pf::GameObject* parent, pf::Vec2 anchor, pf::Vec2 pos,
                         pf::Vec2 size);
// A rect across the top of its parent, `top` below the top edge, `height` tall, with side insets.
pf::GameObject* TopRow(const char* name, pf::GameObject* parent, float top, float height, float inset = 0.f);

pf::UIRoundRect* RoundFill(pf::GameObject* go, pf::Rgba color, float radius, float outline = 0.f,
                           pf::Rgba outlineColor = {1, 1, 1, 0});
// A label showing the text of a localization key (empty key: `text` as it stands).
pf::Text* Label(pf::GameObject* parent, const char* name, const std::string& key, float size, pf::Rgba color,
                int alignment, const std::string& text = {});
pf::UIImage* Icon(pf::GameObject* parent, MenuIcon icon, float size, pf::Rgba color);
// A round button: dark plate with a light rim, an icon, a press pop, `action` on release. Its
// touch area is at least TOUCH_MIN across, however small the plate.
pf::GameObject* CircleButton(const char* name, pf::GameObject* parent, MenuIcon icon, float diameter,
                             std::function<void()> action);
// A pill-shaped button with a label (and an optional icon before it).
pf::GameObject* PillButton(const char* name, pf::GameObject* parent, const std::string& key,
                           std::function<void()> action);

}  // namespace menu_build
