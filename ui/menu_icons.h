#pragma once
// The menus' icons: our own vector shapes, rasterised once into white images whose alpha is the
// shape's coverage (a signed-distance evaluation per pixel, so edges are smooth), then tinted by
// the image's colour. Textures are made on first use and kept for the run; without a GL device
// there is no texture (nullptr) and the icon's image stays blank. Main thread only.
#include <memory>

#include "platform/gfx/image.h"

namespace pf {
class Texture;
}

enum class MenuIcon {
    Looks,
    Settings,
    Refill,
    Auto,
    Next,
    Close,
    Left,
    Right,
    Link,
    Check,
    Tools,
    Up,
    Down,
    Count
};

pf::Image RasterizeMenuIcon(MenuIcon icon, int size);
std::shared_ptr<pf::Texture> MenuIconTexture(MenuIcon icon);
