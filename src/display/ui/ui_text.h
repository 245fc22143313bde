#pragma once

#include "display/common.h"
#include "display/text/pixel_fit.h"
#include "display/text/text_block.h"
#include "display/ui/graphic.h"
#include "display/ui/layout/layout.h"

namespace display {

/// Rich text in a rectangle of a canvas. A subclass that overrides a hook calls the base's.
class UIText : public Graphic, public TextBlock, public ILayoutElement {
  REFLECTED(UIText);

 public:
  /// The id of the link that is shown at a point of the screen.
  std::optional<std::string> LinkAt(Vec2 screenPoint) const;

  const Texture* MainTexture() const override { return m_Atlas.Get(); }
  void Submit(DrawList& list, const Affine& toWorld, Rgba tint) override;
  LayoutSizes MeasureLayout(Axis axis) override;

 protected:
  void BuildMesh(Mesh& mesh) override;
  void OnFieldsChanged() override { CheckTextFields(); }

 private:
  static void Describe(DescriptionOf<Self> type);

  Rect TextBox() const override { return GetRectTransform()->LocalRect(); }
  void OnTextChanged(bool resized) override;
  PixelGrid Grid() const;

  Ref<Texture> m_Atlas;
  /// As of the last mesh.
  Weak<Canvas> m_Canvas;
  TextResolution m_Resolution;
};

}  // namespace display
