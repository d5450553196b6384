#pragma once
// ScSizeM: the one place that knows the screen, and the simulation box derived from it.
//
// All values are class-wide and written only by calcScrnData; everyone else reads them. Units:
// pixels for the Scrn* values, simulation units (origin at the screen centre, y up; the visible
// area is always 625 square units) for the ViewArea* and SimArea* values, UI units for CanvRefRes.
//
// Once per frame (Update) checkChangeScreenSize compares the platform's pixel size with the last
// one seen; on a change (or when a forced event was asked for) it recomputes everything and raises
// EventScrnSizeChanged0, 1 and 2 synchronously and in that order: layout first, then sensors and
// meters, then the camera and the fluid. The first check after start always fires, because the last
// size seen starts at (0, 0).
//
// Rotation: IsRotated / RotateDeg say whether this change was a turn of the screen and by how many
// degrees, so that the fluid can turn its particles instead of refilling the box. From the
// orientation codes the turn is the shorter way round (-90, 90 or 180); a size that was transposed
// without a new orientation is a quarter turn back the way the last turn went (the first one +90).
// So any turn followed by the turn back composes to no turn at all.
//
// A screen with a zero width or height is "not ready": nothing is recomputed until it has both.
// Main thread only.
#include "core/h_callback.h"
#include "platform/base/types.h"
#include "platform/scene/component.h"

class ScSizeM : public pf::Component {
public:
    static inline bool OK = false;
    static inline int ScrnW_I = 0, ScrnH_I = 0;
    static inline float ScrnW = 0.f, ScrnH = 0.f;
    static inline int PreScrnW_I = 0, PreScrnH_I = 0;
    static inline pf::Vec2 ScrnCenter{0.f};
    static inline float RevScrnW = 0.f, RevScrnH = 0.f;
    static inline float ScrnShort = 0.f, ScrnLong = 0.f, RevScrnShort = 0.f;
    static inline float AspectWH = 1.f, AspectHW = 1.f;
    static inline float AspectWShort = 1.f, AspectHShort = 1.f;
    static inline float AspectLongShort = 1.f, AspectShortLong = 1.f;
    static inline bool IsLandscape = false;
    static inline int ScrnPixels = 0;
    static inline float SqrtScrnPixels = 0.f;
    static inline bool IsRotated = false;
    static inline int RotateDeg = 0;
    static inline float CanvRefRes = 1000.f;
    static inline float PtclTchSizeCoef = 1.f;
    static inline float ViewAreaW = 0.f, ViewAreaH = 0.f;
    static inline float ViewAreaW_Inv = 0.f, ViewAreaH_Inv = 0.f;
    static inline float ViewAreaShort = 0.f, ViewAreaLong = 0.f;
    static inline float ViewAreaDiagonalHalf_Inv = 0.f;
    static inline pf::Vec2 SimAreaHalf{0.f}, PreSimAreaHalf{0.f};
    static inline pf::Vec2 MaxSimAreaHalf{0.f}, PreMaxSimAreaHalf{0.f};

    // Degrees per orientation code: none, portrait, upside down, landscape left, landscape right.
    static constexpr int ORI_DEG[5] = {0, 0, 180, 90, 270};
    static constexpr float VIEW_AREA_MENSEKI = 625.f;

    static void AddEventSizeChanged0(const HCallback<>& func) { s_evt0.Add(func); }
    static void AddEventSizeChanged1(const HCallback<>& func) { s_evt1.Add(func); }
    static void AddEventSizeChanged2(const HCallback<>& func) { s_evt2.Add(func); }
    static void RemEventSizeChanged0(const HCallback<>& func) { s_evt0.Rem(func); }
    static void RemEventSizeChanged1(const HCallback<>& func) { s_evt1.Rem(func); }
    static void RemEventSizeChanged2(const HCallback<>& func) { s_evt2.Rem(func); }
    static const HEvent<>& EventScrnSizeChanged0() { return s_evt0; }
    static const HEvent<>& EventScrnSizeChanged1() { return s_evt1; }
    static const HEvent<>& EventScrnSizeChanged2() { return s_evt2; }

    // The next check raises the events although the pixel size is unchanged (a half turn, or a
    // turn of a square screen).
    static void ScrnRotatedWithoutSizeChange() { s_needForceEvt = true; }

    static pf::Vec2 ScrnPosToWldPos(pf::Vec2 pos);
    // An angle in degrees brought into (-180, 180].
    static int ShortestTurn(int deg);
    static float UISpaceToScrnPx(float val);
    static float ScrnPxToUISpace(float val);
    static pf::Vec2 ScrnPxToUISpace(pf::Vec2 pos);
    static pf::Vec2 AreaFromMENSEKI(float menseki);

    static void calcScrnData();
    static void checkChangeScreenSize();
    // The start-up step before the first scene: computes the metrics if the size is known.
    static void OnBeforeSceneLoad();

    // Back to the state of a fresh run (tests): every value, the last size and orientation seen,
    // and events holding only their do-nothing callback.
    static void ResetStatics();

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    static inline HEvent<> s_evt0, s_evt1, s_evt2;
    static bool turnedInPlace(pf::Vec2Int sz);
    static inline pf::Vec2Int s_preSz{0, 0};
    static inline bool s_needForceEvt = false;
    static inline int s_preOri = 0;
    static inline int s_lastTurnDeg = 0;  // the last turn seen, to undo by a transposed size
};
