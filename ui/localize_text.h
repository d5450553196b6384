#pragma once
// LocalizeText: a label that shows the text of its key (m_LocalizationKey) in the current
// language and follows language changes while its node is visible. A key with no text (missing,
// or stored as none) leaves the label's authored text. It also picks the font of the language, so
// Japanese, Chinese and Korean texts show their own glyph forms.
// Put it on the object of the pf::Text it drives. Main thread only.
#include <string>

#include "ui/ui_child_h.h"

namespace pf {
class Text;
}

class LocalizeText : public UIChildH {
public:
    std::string m_LocalizationKey;

    void SetLKeyAndApply(std::string key);
    void Apply();

protected:
    void OnEnableUI() override {}
    void OnDisableUI() override {}
    void OnShowed() override;
    void OnHided() override;
};
