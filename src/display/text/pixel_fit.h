#pragma once

#include "display/common.h"
#include "display/render/drawable.h"
#include "engine/scene/transform.h"

namespace display {

/// The pixels of a picture, as they lie in the world.
struct PixelGrid {
  /// The corner of some pixel.
  Vec2 origin;
  float pixelsPerUnit = 1;

  static PixelGrid Of(const View& view) { return {view.area.Min(), view.pixelSize.y / view.area.height}; }

  /// How many pixels a unit of that space covers.
  float Resolution(const Affine& toWorld) const;
  /// Shifted so that its origin is the corner of a pixel.
  Affine Snapped(Affine toWorld) const;
};

/// The resolution that a text's glyphs are made at. It follows the size at which the text is drawn, but only once that
/// has come to rest: a text that is being scaled or zoomed is stretched instead of being rasterised in every frame.
class TextResolution {
 public:
  /// Pixels to a unit of the text.
  float Value() const { return m_Value; }
  /// Takes this frame's drawing into account, and returns whether Value has changed.
  bool Follow(const PixelGrid& grid, const Affine& toWorld);
  /// For a text that has not been drawn yet.
  void Guess(const PixelGrid& grid, const Affine& toWorld);

 private:
  float m_Value = 1;
  float m_LastDrawn = 0;
  int64_t m_LastFrame = -1;
};

}  // namespace display
