#pragma once
// The content menu page: a section per pack (its title and a grid of round thumbnails), the
// active look ringed by an animated selection mark. See contents/ui_cont_ctrler.h for the
// behaviour and ui/menu_pages.h for the frame. Main thread only; call while building a scene.
#include <functional>

namespace pf {
class GameObject;
}
class UIContCtrler;
class UISwapContents;
struct MenuPage;

UIContCtrler* BuildContentMenu(const MenuPage& page, UISwapContents* swap);
