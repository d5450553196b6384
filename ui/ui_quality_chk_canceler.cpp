/*
 * Registers on each OnShowed and withdraws on each OnHided, which UIChildH keeps paired.
 */
#include "ui/ui_quality_chk_canceler.h"

#include "render/quality_m.h"

void UIQualityChkCanceler::OnShowed() {
    QualityM::AddCanceler(this);
}

void UIQualityChkCanceler::OnHided() {
    QualityM::RemCanceler(this);
}
