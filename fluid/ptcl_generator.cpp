/*
 * Lays out a fresh set of particle records on the CPU and uploads them in one go. GeneratePtcl
 * picks the content, FillPtcls draws position, material, size, depth and orientation for each
 * record, and the solver is then told that its particles are new. Weighted choices go through
 * WeightedMats, directly for a random mix and by way of a position along the long axis for a
 * gradient.
 */
#include "fluid/ptcl_generator.h"

#include "contents/content_m.h"
#include "core/math_h.h"
#include "fluid/fluid_hooks.h"
#include "fluid/fluid_sph.h"
#include "platform/scene/random.h"
#include "screen/gyro_m.h"
#include "screen/sc_size_m.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

// The materials by weight, without one entry per unit of weight: entry k holds the sum of the
// weights of materials 0..k, so index i of the weighted list belongs to the first k whose sum
// exceeds i (the same material the list would hold there).
class WeightedMats {
public:
    // Weights 2, 0, 3 give the sums 2, 2, 5: indices 0 and 1 belong to material 0, 2 to 4 to
    // material 2, and material 1 is never chosen.
    explicit WeightedMats(const ContSetting& s) {
        _cnt = s.FluidMatCnt();
        int64_t sum = 0;
        for (int k = 0; k < _cnt; ++k) {
            // A negative weight counts as 0, so the sums never decrease, which the binary search
            // in at() relies on.
            sum += std::clamp<int64_t>(s.MatOrDefault(k).m_GenRate, 0, PtclGenerator::MAX_MAT_WEIGHT);
            _cum[size_t(k)] = sum;
        }
        if (sum == 0) {  // every weight zero: the first material
            _cum.fill(1);
            sum = 1;
        }
        _total = int(sum);
    }
    int total() const { return _total; }
    int at(int i) const {
        const auto end = _cum.begin() + _cnt;
        const auto it = std::upper_bound(_cum.begin(), end, int64_t(i));
        return it == end ? _cnt - 1 : int(it - _cum.begin());
    }

private:
    std::array<int64_t, CONT_MAX_MAT_CNT> _cum{};
    int _cnt = 1;
    int _total = 1;
};

}  // namespace

void PtclGenerator::OnEnable() {
    ContentM::EvtContentPicked.Add(HCallback<>(this, &PtclGenerator::onContentPicked));
}

void PtclGenerator::OnDisable() {
    ContentM::EvtContentPicked.Rem(HCallback<>(this, &PtclGenerator::onContentPicked));
}

// Near a border between slots the value may move to the neighbour, with a chance that rises to one
// half at the border itself. With 4 slots, val 0.475 and range 0.2, a is 1.9 and c is 0.4, so the
// result is 2 a quarter of the time and otherwise 1.
int PtclGenerator::calcGradationMatIdx(float val, int matCnt, float range) {
    float a = float(matCnt) * val;
    const float b = (a - std::floor(a)) - 0.5f;
    const float c = std::fabs(b);
    if (c > 0.5f - range) {
        const float p = MathH::LerpNonCrop(c, 0.5f - range, 0.5f, 0.f, 0.5f);
        if (pf::Random::Value() < p) a += b > 0.f ? 1.f : -1.f;
    }
    const float t = std::trunc(a);
    // Clamp as a float first: a NaN or a huge value must not reach the int conversion.
    if (!(t >= 0.f)) return 0;
    return int(std::min(t, float(std::max(0, matCnt - 1))));
}

float PtclGenerator::calcSize(const ContSetting& setting, const ContSetting::PtclMat& m) {
    // An exponent above 1 favours small sizes: a draw of 0.5 with exponent 2 lands a quarter of
    // the way up.
    const float x = std::pow(pf::Random::Value(), m.m_SizePow);
    const float lo = m.m_SizeMin * setting.m_SizeMinCoef, hi = m.m_SizeMax * setting.m_SizeMaxCoef;
    return lo + (hi - lo) * x;
}

void PtclGenerator::FillPtcls(const ContSetting& s, pf::Vec2 h, bool isLandscape,
                              std::vector<PtclDataStruct>& out) {
    const int matCnt = s.FluidMatCnt();
    const WeightedMats weighted(s);
    const int w = weighted.total();

    for (size_t i = 0; i < out.size(); ++i) {
        PtclDataStruct p{};
        p.ptclIdx = uint32_t(i);
        const pf::Vec2 u = pf::Random::InsideUnitCircle();
        int k = 0;
        switch (s.m_GenType) {
            case ContSetting::GenType::Div: {
                k = pf::Random::Range(0, matCnt);
                pf::Vec2 c, r;
                if (isLandscape) {
                    const float f = h.x / float(matCnt);
                    // Three bands with h.x = 9 get the centres -6, 0, 6, pulled in below to -5.1,
                    // 0, 5.1; each reaches 2.34 to either side, so a gap stays between them.
                    c = {f * float(2 * k - (matCnt - 1)), 0.f};
                    r = {h.x / float(matCnt), h.y};
                } else {
                    const float f = h.y / float(matCnt);
                    c = {0.f, f * float((matCnt - 1) - 2 * k)};
                    r = {h.x, h.y / float(matCnt)};
                }
                p.pos = pf::Vec2(u.x * r.x, u.y * r.y) * 0.78f + c * 0.85f;
                break;
            }
            case ContSetting::GenType::Mix:
                p.pos = pf::Vec2(u.x * h.x, u.y * h.y) * 0.78f;
                k = weighted.at(pf::Random::Range(0, w));
                break;
            case ContSetting::GenType::Gra: {
                p.pos = pf::Vec2(u.x * h.x, u.y * h.y) * 0.78f;
                const float v = isLandscape ? u.x : u.y;
                // The sign is handled apart because pow of a negative base with a fractional
                // exponent is NaN. The first material lies where v is 1, at the right or the top.
                const float t = 0.5f - (v >= 0.f ? 1.f : -1.f) * std::pow(std::fabs(v), 0.95f) * 0.5f;
                // The slots are units of weight, not materials, so a heavier material takes a
                // longer stretch of the axis.
                k = weighted.at(calcGradationMatIdx(t, w, s.m_GenRate));
                break;
            }
        }
        p.matIdx = k;
        p.size = calcSize(s, s.MatOrDefault(k));
        p.zShift = pf::Random::Value();
        const pf::Quat q = pf::Random::RotationUniform();
        p.quaternion = {q.x, q.y, q.z, q.w};
        out[i] = p;
    }
}

void PtclGenerator::GeneratePtcl() {
    FluidSPH* fluid = FluidSPH::ST();
    if (!fluid || !fluid->BufPtcl() || !fluid->BufPtcl()->IsValid()) return;
    ContentM* cm = ContentM::ST();
    const ContSetting* s = cm ? cm->Selected() : nullptr;
    static const ContSetting kFallback = [] {
        ContSetting c;
        c.m_MatList.emplace_back();
        return c;
    }();
    if (!s) s = &kFallback;

    // Sized by the solver's own count, so the upload replaces every particle.
    std::vector<PtclDataStruct> data(size_t(fluid->PtclCnt()));
    FillPtcls(*s, ScSizeM::SimAreaHalf, ScSizeM::IsLandscape, data);
    if (GyroM* g = GyroM::ST()) g->StopWhile(30);
    FluidHooks::EvtQualityCancel.Invoke(5.f);
    fluid->BufPtcl()->SetData(data);
    fluid->NoteGenerated();
}
