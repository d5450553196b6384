#pragma once
// MenuLabel: a text label that shows the text of a localization key (MenuText) and applies it
// again each time it is enabled, so a label keeps up with its key.
#include <string>

#include "platform/scene/component.h"

class MenuLabel : public pf::Component {
public:
    std::string m_Key;
    void SetLKeyAndApply(std::string key);
    void Apply();

protected:
    void OnEnable() override { Apply(); }
};
