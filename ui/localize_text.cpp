#include "ui/localize_text.h"

#include "data/localize_m.h"
#include "platform/scene/game_object.h"
#include "platform/ui/font.h"
#include "platform/ui/text.h"

void LocalizeText::SetLKeyAndApply(std::string key) {
    m_LocalizationKey = std::move(key);
    Apply();
}

void LocalizeText::Apply() {
    pf::Text* label = gameObject()->GetComponent<pf::Text>();
    LocalizeM* lm = LocalizeM::ST();
    if (!label || !lm) return;
    pf::Font::SelectLanguage(lm->Lang());
    const auto t = lm->Get(m_LocalizationKey);
    if (!t || *t == label->text()) return;
    // The label lays itself out again from its new text before it is next drawn or measured.
    label->SetText(*t);
}

void LocalizeText::OnShowed() {
    Apply();
    LocalizeM::AddEvtLocalizeChanged(HCallback<>(this, &LocalizeText::Apply));
}

void LocalizeText::OnHided() {
    LocalizeM::RemEvtLocalizeChanged(HCallback<>(this, &LocalizeText::Apply));
}
