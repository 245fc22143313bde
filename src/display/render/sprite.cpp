/*
 * Cuts a rectangle out of a texture and works out once, on construction, where it lies in the
 * image and how large it is in units.
 */
#include "display/render/sprite.h"

namespace display {

DESCRIBE(SpriteBorder, "Engine").Field(FIELD(left)).Field(FIELD(bottom)).Field(FIELD(right)).Field(FIELD(top));
DESCRIBE(Sprite, "Engine");

Sprite::Sprite(Ref<Texture> texture) : Sprite(std::move(texture), Shape()) {}

Sprite::Sprite(Ref<Texture> texture, const Shape& shape)
    : m_Texture(std::move(texture)), m_PixelsPerUnit(shape.pixelsPerUnit), m_Border(shape.border) {
  // Read from the member, since the parameter has been moved from.
  const Vec2 whole = m_Texture->Size();
  m_Rect = shape.rect.value_or(Rect{0, 0, whole.x, whole.y});
  const auto [x, y, width, height] = m_Rect;
  // Written as a negated test so that NaN is refused too.
  if (!(x >= 0 && y >= 0 && width > 0 && height > 0 && x + width <= whole.x && y + height <= whole.y)) {
    throw Error("rect: it is empty or leaves the image");
  }
  if (!(m_PixelsPerUnit > 0)) throw Error("pixelsPerUnit: it must be above 0");

  m_Uv = {x / whole.x, y / whole.y, width / whole.x, height / whole.y};
  // The shape gives the pivot as a fraction of the rectangle; it is kept in pixels.
  m_Pivot = {shape.pivot.x * width, shape.pivot.y * height};
  // Places the pivot at the origin. A 100 by 50 rectangle with pivot (0.5, 0.5) and 100 pixels per
  // unit gives {-0.5, -0.25, 1, 0.5}.
  m_LocalRect = {-m_Pivot.x / m_PixelsPerUnit, -m_Pivot.y / m_PixelsPerUnit, width / m_PixelsPerUnit,
                 height / m_PixelsPerUnit};
}

Bounds Sprite::LocalBounds() const { return Bounds::FromMinMax(ToVec3(m_LocalRect.Min()), ToVec3(m_LocalRect.Max())); }

Ref<Asset> Sprite::FindPart(std::string_view name) {
  const auto found = std::ranges::find(m_Parts, name, [](const Ref<Sprite>& part) { return part->Name(); });
  return found == m_Parts.end() ? nullptr : *found;
}

}  // namespace display
