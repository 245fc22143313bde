#pragma once

#include "display/common.h"
#include "display/render/sprite.h"
#include "display/ui/graphic.h"

namespace display {

enum class ImageType {
  Simple,
  /// The sprite's border keeps its size and the rest stretches.
  Sliced,
  /// Only a part is shown, as in a progress bar or a clock.
  Filled,
};

/// How a filled image grows: from one edge, or around its centre from the top.
enum class FillMethod { FromLeft, FromRight, FromBottom, FromTop, Clockwise, CounterClockwise };

/// Shows a sprite, or without one a plain rectangle. A sprite of 100 pixels per unit has a pixel to each canvas unit.
class Image : public Graphic, public ILayoutElement {
  REFLECTED(Image);

 public:
  const Ref<Sprite>& GetSprite() const { return m_Sprite; }
  void SetSprite(Ref<Sprite> sprite);
  ImageType Type() const { return m_Type; }
  void SetType(ImageType type);
  /// Whether the sprite keeps its proportions inside the rectangle. Not for sliced images.
  bool PreserveAspect() const { return m_PreserveAspect; }
  void SetPreserveAspect(bool preserve);

  FillMethod GetFillMethod() const { return m_FillMethod; }
  void SetFillMethod(FillMethod method);
  /// 0 to 1.
  float FillAmount() const { return Clamp01(FiniteOrZero(m_FillAmount)); }
  void SetFillAmount(float amount);

  /// The sprite's size in canvas units; zero without one.
  Vec2 NativeSize() const;

  const Texture* MainTexture() const override { return m_Sprite ? m_Sprite->GetTexture().Get() : nullptr; }
  LayoutSizes MeasureLayout(Axis axis) override;

 protected:
  void BuildMesh(Mesh& mesh) override;

 private:
  float UnitsPerPixel() const;
  Rect PictureRect() const;
  void BuildSliced(Mesh& mesh) const;

  Ref<Sprite> m_Sprite;
  ImageType m_Type = ImageType::Simple;
  bool m_PreserveAspect = false;
  FillMethod m_FillMethod = FillMethod::FromLeft;
  float m_FillAmount = 1;
};

}  // namespace display
