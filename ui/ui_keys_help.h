#pragma once
// The keys of a desktop window, over everything: ? or F1 shows the panel and hides it again, and
// so does a tap anywhere while it shows (it takes that tap, so the fluid and the buttons below do
// not). Hidden, it takes no touch at all. The panel fades through m_ToggleShow. The key column is
// the same in every language; the descriptions come from the localization table ("Help.*").
// Main thread only; BuildKeysHelp while the main scene's canvas is being built, as its last child.
#include "platform/scene/component.h"
#include "platform/scene/object.h"

class UIToggleShow;
namespace pf {
class GameObject;
}

class UIKeysHelp : public pf::Component {
public:
    pf::Handle<UIToggleShow> m_ToggleShow;

    bool IsShown() const;
    void Toggle();
    void Hide();

protected:
    void Update() override;
};

// The overlay under `canvas`, hidden; returns its component.
UIKeysHelp* BuildKeysHelp(pf::GameObject* canvas);
