#pragma once
// PtclGenerator: fills the solver's particle buffer with fresh fluid laid out by the selected
// content: each material in its own band (Div), materials mixed at random by weight (Mix), or a
// gradient of materials along the screen's long axis with dithered borders (Gra). Every particle
// starts at rest inside the box and clear of its walls (ellipses over 78 % of the half sizes, band
// centres pulled in by 0.85). Runs on the CPU: N records, one upload.
//
// A content without materials gets one default material, so that generation always has something
// to place. Weighted choices go through the running sums of the weights, so any weight costs the
// same (no list with an entry per unit of weight). Generation also holds the tilt sensing for 30 frames and
// the quality checks for 5 s. The component subscribes to the content menu's pick, so picking a content
// refills the box. Main thread only; draws from the engine's seeded random source.
#include "contents/cont_setting.h"
#include "fluid/ptcl_data.h"
#include "platform/scene/component.h"

#include <vector>

class PtclGenerator : public pf::Component {
public:
    // Material weights are clamped to 0 .. MAX_MAT_WEIGHT: shares finer than one in ten thousand
    // show on no screen, and the sum stays far from overflowing.
    static constexpr int MAX_MAT_WEIGHT = 10000;

    static void GeneratePtcl();
    void RegeneratePtcl() { GeneratePtcl(); }

    // Fills `out` (N records) for content `s` in a box of half size `h`; no buffer, no side effects
    // besides the random draws.
    static void FillPtcls(const ContSetting& s, pf::Vec2 h, bool isLandscape,
                          std::vector<PtclDataStruct>& out);

    static int calcGradationMatIdx(float val, int matCnt, float range);
    static float calcSize(const ContSetting& setting, const ContSetting::PtclMat& matDt);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void onContentPicked() { GeneratePtcl(); }
};
