#pragma once

#include "display/common.h"
#include "display/render/components/renderer.h"
#include "display/text/pixel_fit.h"
#include "display/text/text_block.h"

namespace display {

/// Rich text that stands in the world and is sorted like a sprite. Its sizes are in the units of its transform.
class WorldText : public Renderer, public TextBlock {
  REFLECTED(WorldText);

 public:
  WorldText();

  Rgba Color() const { return m_Color; }
  void SetColor(Rgba color);
  /// Of the box that the text is set in, which is centred on the object.
  void SetSize(Vec2 size);

  Bounds LocalBounds() const override;
  void Draw(DrawList& list, const View& view) override;

 protected:
  void OnFieldsChanged() override { CheckTextFields(); }

 private:
  static void Describe(DescriptionOf<Self> type);

  Rect TextBox() const override { return Rect::FromCenter({}, m_Size); }
  void OnTextChanged(bool) override { m_MeshStale = true; }

  Rgba m_Color = Rgba::White();
  Vec2 m_Size;

  Mesh m_Mesh;
  bool m_MeshStale = true;
  Ref<Texture> m_Atlas;
  TextResolution m_Resolution;
};

}  // namespace display
