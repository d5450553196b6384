/*
 * Turns a content record into what rendering uses: post-processing settings, the camera's
 * background and four per-material arrays. Preparation rebuilds those arrays from the record, so a
 * later edit to a material reaches them only when it runs again. Selected prepares nothing itself;
 * it passes the record to ContentM and announces the pick.
 */
#include "contents/cont_setting.h"

#include "contents/content_m.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/post_profile.h"

#include <algorithm>
#include <cmath>

namespace {

float srgbToLinear(float c) {
    // The sRGB decoding curve, linear near black and a power above; 0.5 becomes about 0.214.
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

}  // namespace

pf::Vec4 ContLinearColor(pf::Rgba c) {
    // Alpha is not sRGB-encoded, so it passes through unchanged.
    return {srgbToLinear(c.r), srgbToLinear(c.g), srgbToLinear(c.b), c.a};
}

int ContSetting::MatCnt() const {
    const int n = std::min<int>(m_UseMatCnt, int(m_MatList.size()));
    return std::clamp(n, 0, CONT_MAX_MAT_CNT);
}

int ContSetting::FluidMatCnt() const {
    return std::max(1, MatCnt());
}

const ContSetting::PtclMat& ContSetting::MatOrDefault(int k) const {
    // Static because a reference is returned, so the fallback must outlive the call.
    static const PtclMat kDefault;
    return k >= 0 && k < int(m_MatList.size()) ? m_MatList[size_t(k)] : kDefault;
}

void ContSetting::Preparation(pf::PostProfile* profile, pf::Camera* camera) {
    if (profile) {
        // Values go only into effects the profile already has; none is added here.
        if (profile->bloom.has) {
            profile->bloom.threshold = m_BloomThreshold;
            profile->bloom.intensity = m_BloomIntensity;
            profile->bloom.scatter = m_BloomScatter;
        }
        if (profile->vignette.has) {
            profile->vignette.intensity = m_Vignette;
            profile->vignette.color = m_VignetteColor;
        }
        if (profile->colorAdjustments.has) {
            profile->colorAdjustments.postExposure = m_Exposure;
            profile->colorAdjustments.contrast = m_Contrast;
            profile->colorAdjustments.hueShift = m_HueShift;
            profile->colorAdjustments.saturation = m_Saturation;
        }
    }
    if (camera) camera->SetBackgroundColor(m_BGColor);

    // Slots past the fluid's materials stay zero: no particle refers to them. A record without
    // materials still fills slot 0, with the default material its fluid is made of.
    TexShiftAry.fill(pf::Vec4(0.f));
    ReflectionAddAry.fill(pf::Vec4(0.f));
    ReflectionTintAry.fill(pf::Vec4(0.f));
    DensityColorAry.fill(pf::Vec4(0.f));
    const int n = FluidMatCnt();
    for (int i = 0; i < n; ++i) {
        const PtclMat& m = MatOrDefault(i);
        TexShiftAry[size_t(i)] = {m.m_TexShiftAndScale.x, m.m_TexShiftAndScale.y, m.m_TexShiftAndScale.z,
                                  0.f};
        ReflectionAddAry[size_t(i)] = ContLinearColor(m.m_ReflectionAdd);
        // Decoded first, so the strength scales linear light. It scales alpha too: 0.5 at strength
        // 2 gives 1.
        ReflectionTintAry[size_t(i)] = ContLinearColor(m.m_ReflectionTint) * m.m_ReflectionPw;
        DensityColorAry[size_t(i)] = ContLinearColor(m.m_DensityColor) * m.m_DensityColorPw;
    }
}

void ContSetting::Selected() {
    ContentM* cm = ContentM::ST();
    if (!cm) return;
    // Set before the event is raised, so that a listener asking ContentM for the selection finds
    // this record.
    cm->SetSelected(this);
    ContentM::RaiseContentPicked();
}
