#pragma once

#include "engine/render/drawable.h"

namespace engine {

/// Draws each frame, in its Draw phase: every camera by depth, then the overlay. Without a graphics device it does
/// nothing. Main thread only.
class FrameRenderer {
 public:
  static void Draw();
  /// The screen as last drawn. Throws when nothing has been.
  static Bitmap Screenshot();

  /// Adds what shows in a view to `list`, in order. It needs no device.
  static void Collect(const View& view, DrawList& list);
  static View OverlayView();

  static Event<const RenderTexture&> OnDrawn;
};

}  // namespace engine
