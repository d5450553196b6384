/*
 * Shows the text of the stored key in the Text on the same object; an empty key leaves that Text
 * as it is.
 */
#include "ui/menu_label.h"

#include "platform/scene/game_object.h"
#include "platform/ui/text.h"
#include "ui/menu_text.h"

void MenuLabel::SetLKeyAndApply(std::string key) {
    m_Key = std::move(key);
    Apply();
}

void MenuLabel::Apply() {
    if (m_Key.empty()) return;
    if (auto* t = gameObject()->GetComponent<pf::Text>()) t->SetText(MenuText(m_Key));
}
