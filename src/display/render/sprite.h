#pragma once

#include "display/common.h"
#include "display/render/texture.h"

namespace display {

/// The widths, in pixels, of the edges that keep their size when a sprite is drawn sliced.
struct SpriteBorder {
  RECORD(SpriteBorder);

  float left = 0;
  float bottom = 0;
  float right = 0;
  float top = 0;

  bool IsZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
};

/// A rectangle of a texture, with a pivot and a size in the world.
class Sprite : public Asset {
  REFLECTED(Sprite);

 public:
  struct Shape {
    /// In pixels of the texture; all of it when absent.
    std::optional<Rect> rect;
    /// From (0, 0), the rectangle's lower left, to (1, 1).
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
    SpriteBorder border;
  };

  explicit Sprite(Ref<Texture> texture);
  /// Throws when the rectangle is empty or leaves the texture, or `pixelsPerUnit` is not positive.
  Sprite(Ref<Texture> texture, const Shape& shape);

  const Ref<Texture>& GetTexture() const { return m_Texture; }
  /// In pixels of the texture.
  const Rect& TextureRect() const { return m_Rect; }
  /// TextureRect in texture coordinates.
  const Rect& Uv() const { return m_Uv; }
  /// In pixels from the rectangle's lower left.
  Vec2 Pivot() const { return m_Pivot; }
  float PixelsPerUnit() const { return m_PixelsPerUnit; }
  const SpriteBorder& Border() const { return m_Border; }

  /// What it covers in world units when its pivot is at the origin.
  const Rect& LocalRect() const { return m_LocalRect; }
  Bounds LocalBounds() const;

  /// The named sprites that are cut from the same image.
  Ref<Asset> FindPart(std::string_view name) override;
  std::span<const Ref<Sprite>> Parts() const { return m_Parts; }
  void AddPart(Ref<Sprite> part) { m_Parts.push_back(std::move(part)); }

 private:
  Ref<Texture> m_Texture;
  Rect m_Rect;
  Rect m_Uv;
  Rect m_LocalRect;
  Vec2 m_Pivot;
  float m_PixelsPerUnit;
  SpriteBorder m_Border;
  std::vector<Ref<Sprite>> m_Parts;
};

}  // namespace display
