#pragma once
// UIImage: a graphic that draws a texture (or, without one, its plain colour) over its rect, whole
// or partly filled. A filled image shows `fillAmount` (0..1) of itself: a horizontal or vertical
// band growing from one edge, or a pie swept around the centre.
#include "platform/ui/graphic.h"
#include "platform/ui/ui_geometry.h"

#include <memory>

namespace pf {

class Texture;

enum class ImageType : uint8_t { Simple, Filled };

class UIImage : public Graphic {
public:
    const std::shared_ptr<Texture>& texture2D() const { return _texture; }
    void SetTexture(std::shared_ptr<Texture> t) { _texture = std::move(t); }
    // Part of the texture shown, in texture coordinates (v = 1 is the top row).
    Rect uvRect() const { return _uvRect; }
    void SetUvRect(Rect r) { _uvRect = r; }

    ImageType type() const { return _type; }
    void SetType(ImageType t) { _type = t; }
    FillMethod fillMethod() const { return _fillMethod; }
    void SetFillMethod(FillMethod m) { _fillMethod = m; }
    FillOrigin fillOrigin() const { return _fillOrigin; }
    void SetFillOrigin(FillOrigin o) { _fillOrigin = o; }
    bool fillClockwise() const { return _fillClockwise; }
    void SetFillClockwise(bool cw) { _fillClockwise = cw; }
    float fillAmount() const { return _fillAmount; }
    void SetFillAmount(float a);

    UITexRef texture() const override;
    void PopulateMesh(UIMeshBuilder& mb) override;

protected:
    std::shared_ptr<Texture> _texture;
    Rect _uvRect{0, 0, 1, 1};
    ImageType _type = ImageType::Simple;
    FillMethod _fillMethod = FillMethod::Radial360;
    FillOrigin _fillOrigin = FillOrigin::Bottom;
    bool _fillClockwise = true;
    float _fillAmount = 1.f;
};

}  // namespace pf
