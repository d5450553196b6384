#pragma once
// The loading screen's logo, drawn in code: a water drop with a highlight and a soft glow above
// the word "Slosh", under one object whose canvas group fades it and whose transform scales it.
// Without a GL device (no pictures) the drop is left out and only the word stays.
// Main thread only; call while building the loading scene.
namespace pf {
class GameObject;
}

namespace scenes {

pf::GameObject* BuildLoadingLogo(pf::GameObject* parent);

}  // namespace scenes
