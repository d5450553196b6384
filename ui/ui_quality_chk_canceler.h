#pragma once
// UIQualityChkCanceler: while the menu page it sits on is shown, the draw quality's automatic
// checks hold still (a page over the fluid changes the frame rate on purpose: blur, darkening,
// a slower fluid). It registers with QualityM when its UI is shown and unregisters when hidden;
// the last one to go starts QualityM's 4-second hold. Main thread only.
#include "ui/ui_child_h.h"

class UIQualityChkCanceler : public UIChildH {
protected:
    void OnEnableUI() override {}
    void OnDisableUI() override {}
    void OnShowed() override;
    void OnHided() override;
};
