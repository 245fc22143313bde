#pragma once

#include "display/common.h"
#include "display/ui/graphic.h"

namespace display {

/// Shows any part of any texture, a render texture too.
class RawImage : public Graphic {
  REFLECTED(RawImage);

 public:
  const Ref<Texture>& GetTexture() const { return m_Texture; }
  void SetTexture(Ref<Texture> texture) { m_Texture = std::move(texture); }
  /// In texture coordinates. Beyond 0 to 1, the texture's wrap decides what is seen.
  const Rect& UvRect() const { return m_UvRect; }
  void SetUvRect(const Rect& uv);

  const Texture* MainTexture() const override { return m_Texture.Get(); }

 protected:
  void BuildMesh(Mesh& mesh) override;

 private:
  Ref<Texture> m_Texture;
  Rect m_UvRect{0, 0, 1, 1};
};

}  // namespace display
