#pragma once

#include "display/common.h"
#include "display/render/draw_list.h"

namespace display {

class Camera;

/// One picture that is being drawn: a camera's or, after all of those, the overlay on the screen.
struct View {
  /// Null for the overlay.
  const Camera* camera = nullptr;
  /// The size of the target.
  Vec2 pixelSize;
  /// The box around what the camera sees of the world. For the overlay, the screen in pixels about its centre.
  Rect area;
  Affine worldToClip;
  /// One bit for each layer of scene objects that is seen.
  uint32_t cullingMask = ~0u;

  bool SeesLayer(int layer) const { return (cullingMask >> layer & 1) != 0; }
  /// False for bounds that are not numbers.
  bool Sees(const Bounds& worldBounds) const;
};

/// Lower layers are drawn first, then lower orders, then greater z, then whatever was listed first.
struct DrawOrder {
  int32_t sortingLayer = 0;
  int32_t order = 0;
  float z = 0;
};

/// Anything that contributes triangles to a frame: a renderer, or a canvas with all its graphics. Main thread only.
class Drawable {
 public:
  Drawable(const Drawable&) = delete;
  Drawable& operator=(const Drawable&) = delete;

  /// Everything listed, in no order.
  static std::span<Drawable* const> Listed();
  /// Counts up with each listing.
  uint64_t ListingNumber() const { return m_ListingNumber; }

  virtual bool ShowsIn(const View& view) const = 0;
  virtual DrawOrder Order() const = 0;
  /// The list comes with the view's own projection and no clip; both may be changed. Must not change the scene.
  virtual void Draw(DrawList& list, const View& view) = 0;

 protected:
  Drawable() = default;
  ~Drawable() { SetListed(false); }

  /// Only what is listed is asked whether it shows. A component lists itself while it is enabled.
  void SetListed(bool listed);
  bool IsListed() const { return m_ListingNumber != 0; }

 private:
  size_t m_Slot = 0;
  uint64_t m_ListingNumber = 0;
};

}  // namespace display
