#pragma once
// Canvas: the root of a screen-space UI tree, drawn over the scene at full screen resolution.
//
// Layout: the canvas object's rect transform is made to cover the screen. Its world space is the
// screen in pixels (origin bottom-left, y up) and its rect measures screen / scaleFactor canvas
// units, so every rect transform below it is laid out by its anchors and pivot in canvas units
// and its world corners come out in pixels. The scale factor comes from a CanvasScaler on the same
// object (1 without one). Layout runs whenever UpdateCanvases is called (the event system does so
// every frame before raycasting, the renderer before drawing) and the screen size or the factor
// changed, or when forced.
//
// Canvases are drawn in ascending sortingOrder (equal orders in creation order); raycasts go the
// other way. Only a canvas with no enabled canvas above it is a root: a nested canvas is simply
// part of its parent's tree. Main thread only.
#include "platform/base/types.h"
#include "platform/scene/component.h"
#include "platform/ui/ui_mesh.h"

#include <vector>

namespace pf {

class RectTransform;

class Canvas : public Component {
public:
    int sortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order);
    float scaleFactor() const { return _scale; }
    Vec2 pixelSize() const { return _pixelSize; }
    RectTransform* rectTransform() const;
    bool isRootCanvas() const;

    // Lays this canvas out for a screen of `pixels` (no-op when nothing changed, unless forced).
    void Layout(Vec2 pixels, bool force = false);

    // Fills `out` with this canvas' triangles in draw order, in screen pixels. Graphics under a
    // group of alpha 0 are skipped; everything else is drawn, colours times the group alpha.
    void BuildDrawList(UIDrawList& out);

    // Enabled root canvases, ascending sortingOrder. Refreshed by each call.
    static const std::vector<Canvas*>& RootCanvases();
    // Lays out every enabled canvas for the current screen size (pf::Screen).
    static void UpdateCanvases();
    // The size UpdateCanvases uses; by default the screen's, tests may pin one (0, 0 = screen).
    static void SetScreenSizeOverride(Vec2 pixels);
    static Vec2 screenSize();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    int _sortingOrder = 0;
    int _serial = 0;
    float _scale = 1.f;
    Vec2 _pixelSize{0, 0};
};

}  // namespace pf
