#pragma once
// HapticGmCanceler: while its panel is shown, game impacts are dropped (HapticM). It registers on
// show and leaves on hide; enabling and disabling do nothing of their own.
#include "ui/ui_child_h.h"

class HapticGmCanceler : public UIChildH {
protected:
    void OnEnableUI() override {}
    void OnDisableUI() override {}
    void OnShowed() override;
    void OnHided() override;
};
