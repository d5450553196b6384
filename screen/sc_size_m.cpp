#include "screen/sc_size_m.h"

#include "core/math_h.h"
#include "platform/device/screen.h"
#include "platform/gfx/shader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

int ScSizeM::ShortestTurn(int deg) {
    deg %= 360;
    if (deg > 180) deg -= 360;
    if (deg <= -180) deg += 360;
    return deg;
}

pf::Vec2 ScSizeM::ScrnPosToWldPos(pf::Vec2 pos) {
    return (pos - ScrnCenter) * RevScrnShort * ViewAreaShort;
}

float ScSizeM::UISpaceToScrnPx(float val) {
    return CanvRefRes > 0.f ? val / CanvRefRes * ScrnShort : 0.f;
}
float ScSizeM::ScrnPxToUISpace(float val) {
    return val * RevScrnShort * CanvRefRes;
}
pf::Vec2 ScSizeM::ScrnPxToUISpace(pf::Vec2 pos) {
    return pos * RevScrnShort * CanvRefRes;
}

pf::Vec2 ScSizeM::AreaFromMENSEKI(float menseki) {
    const float a = std::sqrt(AspectHW * menseki);
    return {a * AspectWH, a};
}

void ScSizeM::calcScrnData() {
    const int w = pf::Screen::width(), h = pf::Screen::height();
    // A zero height would make every aspect infinite; the platform is not ready yet either way.
    if (w <= 0 || h <= 0) return;

    ScrnW_I = w;
    ScrnH_I = h;
    ScrnW = float(w);
    ScrnH = float(h);
    ScrnCenter = pf::Vec2(ScrnW, ScrnH) * 0.5f;
    RevScrnW = 1.f / ScrnW;
    RevScrnH = 1.f / ScrnH;
    AspectWH = ScrnW / ScrnH;
    AspectHW = ScrnH / ScrnW;
    ScrnShort = std::min(ScrnW, ScrnH);
    ScrnLong = std::max(ScrnW, ScrnH);
    RevScrnShort = 1.f / ScrnShort;
    AspectWShort = ScrnW / ScrnShort;
    AspectHShort = ScrnH / ScrnShort;
    AspectLongShort = ScrnLong / ScrnShort;
    AspectShortLong = ScrnShort / ScrnLong;
    IsLandscape = w >= h;
    ScrnPixels = w * h;
    SqrtScrnPixels = std::sqrt(float(ScrnPixels));

    RotateDeg = 0;
    int ori = int(pf::Screen::orientation());
    if (ori < 0 || ori > 4) ori = 0;
    IsRotated = s_preOri != 0 && s_preOri != ori;
    // The shorter way round: a quarter turn either way is +-90, never 270, so a turn and the turn
    // back always cancel.
    if (IsRotated) RotateDeg = ShortestTurn(ORI_DEG[ori] - ORI_DEG[s_preOri]);
    // A transposed size without an orientation report is a quarter turn; it turns back the way the
    // last turn went, so that swapping a window's sides twice leaves the fluid as it was. A square
    // screen always "matches its transpose", so it only counts as turned through the orientation
    // codes.
    if (!IsRotated && PreScrnW_I == ScrnH_I && PreScrnH_I == ScrnW_I && w != h) {
        IsRotated = true;
        RotateDeg = s_lastTurnDeg == 90 ? -90 : 90;
    }
    if (IsRotated && RotateDeg != 0) s_lastTurnDeg = RotateDeg;
    s_preOri = ori;

    const float dpi = pf::Screen::dpi();
    if (dpi <= 0.f) {
        CanvRefRes = 1000.f;
        PtclTchSizeCoef = 1.f;
    } else {
        const float mm = ScrnShort / dpi * 25.4f;
        CanvRefRes = MathH::LerpWithCrop(mm, 80.f, 250.f, 1000.f, 1500.f);
        PtclTchSizeCoef = MathH::LerpWithCrop(mm, 70.f, 160.f, 1.f, 0.6f);
    }

    const pf::Vec2 va = AreaFromMENSEKI(VIEW_AREA_MENSEKI);
    ViewAreaW = va.x;
    ViewAreaH = va.y;
    ViewAreaW_Inv = 1.f / ViewAreaW;
    ViewAreaH_Inv = 1.f / ViewAreaH;
    ViewAreaShort = std::min(ViewAreaW, ViewAreaH);
    ViewAreaLong = std::max(ViewAreaW, ViewAreaH);
    ViewAreaDiagonalHalf_Inv = 1.f / (0.5f * std::sqrt(ViewAreaW * ViewAreaW + ViewAreaH * ViewAreaH));
    static const int s_viewAreaSzInvId = pf::Shader::PropertyToID("_ViewAreaSzInv");
    pf::Shader::SetGlobalVector(s_viewAreaSzInvId, pf::Vec4(ViewAreaW_Inv, ViewAreaH_Inv, 0.f, 0.f));

    PreSimAreaHalf = SimAreaHalf;
    SimAreaHalf = pf::Vec2((ViewAreaH + 0.05f) * AspectWH, ViewAreaH + 0.05f) * 0.5f;
    PreMaxSimAreaHalf = MaxSimAreaHalf;
    MaxSimAreaHalf = SimAreaHalf + pf::Vec2(0.6f, 0.6f);

    OK = true;
}

void ScSizeM::checkChangeScreenSize() {
    const pf::Vec2Int sz{pf::Screen::width(), pf::Screen::height()};
    if (sz == s_preSz && !s_needForceEvt && !turnedInPlace(sz)) return;
    // Not ready: keep the last size seen so that the change is picked up once the size is known.
    if (sz.x <= 0 || sz.y <= 0) return;
    PreScrnW_I = s_preSz.x;
    PreScrnH_I = s_preSz.y;
    s_preSz = sz;
    s_needForceEvt = false;
    calcScrnData();
    s_evt0.Invoke();
    s_evt1.Invoke();
    s_evt2.Invoke();
}

bool ScSizeM::turnedInPlace(pf::Vec2Int sz) {
    // A half turn, or any turn of a square screen, keeps the pixel size: only the orientation
    // tells. The rotation lock says so when it turns the screen itself, but a screen that follows
    // the device while a menu is open turns on its own. A quarter turn of any other screen waits
    // for its new size, which may come a frame after the orientation.
    const int ori = int(pf::Screen::orientation());
    if (s_preOri < 1 || s_preOri > 4 || ori < 1 || ori > 4 || ori == s_preOri) return false;
    return std::abs(ORI_DEG[ori] - ORI_DEG[s_preOri]) == 180 || sz.x == sz.y;
}

void ScSizeM::OnBeforeSceneLoad() {
    if (!OK) calcScrnData();
}

void ScSizeM::ResetStatics() {
    OK = false;
    ScrnW_I = ScrnH_I = PreScrnW_I = PreScrnH_I = 0;
    ScrnW = ScrnH = 0.f;
    ScrnCenter = pf::Vec2(0.f);
    RevScrnW = RevScrnH = ScrnShort = ScrnLong = RevScrnShort = 0.f;
    AspectWH = AspectHW = AspectWShort = AspectHShort = AspectLongShort = AspectShortLong = 1.f;
    IsLandscape = false;
    ScrnPixels = 0;
    SqrtScrnPixels = 0.f;
    IsRotated = false;
    RotateDeg = 0;
    CanvRefRes = 1000.f;
    PtclTchSizeCoef = 1.f;
    ViewAreaW = ViewAreaH = ViewAreaW_Inv = ViewAreaH_Inv = ViewAreaShort = ViewAreaLong = 0.f;
    ViewAreaDiagonalHalf_Inv = 0.f;
    SimAreaHalf = PreSimAreaHalf = MaxSimAreaHalf = PreMaxSimAreaHalf = pf::Vec2(0.f);
    s_evt0.Reset();
    s_evt1.Reset();
    s_evt2.Reset();
    s_preSz = {0, 0};
    s_needForceEvt = false;
    s_preOri = 0;
    s_lastTurnDeg = 0;
}

void ScSizeM::Awake() {
    if (!OK) calcScrnData();
}

void ScSizeM::OnEnable() {
    if (!OK) calcScrnData();
}

void ScSizeM::Update() {
    checkChangeScreenSize();
}

void ScSizeM::OnDestroy() {
    s_evt0.Reset();
    s_evt1.Reset();
    s_evt2.Reset();
}
