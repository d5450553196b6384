#pragma once
// EventSystem: runs the UI input once per frame and holds the current selection.
//
// In its frame update it lays out the canvases (so raycasts see this frame's rects), picks the
// input module (see base_input_module.h) and lets it process. One event system is current at a
// time: the first one enabled.
#include "platform/scene/component.h"
#include "platform/scene/object.h"

#include <vector>

namespace pf {

class BaseInput;
class BaseInputModule;
class GameObject;

class EventSystem : public Component {
public:
    static EventSystem* current();

    GameObject* currentSelectedGameObject() const { return _selected.Get(); }
    // Deselects the old object (IDeselectHandler) and selects the new one (ISelectHandler).
    void SetSelectedGameObject(GameObject* go);

    BaseInputModule* currentInputModule() const;
    // The application's input focus (Application::isFocused).
    bool isFocused() const;

    // Input read by the modules; null restores the platform's. Not owned.
    void SetInputOverride(const BaseInput* input) { _inputOverride = input; }
    const BaseInput& input() const;

    // One frame of UI input (what Update does); tests may call it directly.
    void Tick();

    // Called by modules as they come and go.
    void RegisterModule(BaseInputModule* m);
    void UnregisterModule(BaseInputModule* m);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void SelectModule();

    Handle<GameObject> _selected;
    Handle<BaseInputModule> _current;
    std::vector<BaseInputModule*> _modules;
    const BaseInput* _inputOverride = nullptr;
};

}  // namespace pf
