#pragma once

#include "display/common.h"
#include "display/render/drawable.h"

namespace display {

/// Draws each frame, in its Draw phase: every camera by depth, then the overlay. Without a graphics device it does
/// nothing. Main thread only.
class FrameRenderer {
 public:
  static void Draw();
  /// When set, a frame is drawn only if `DrawNext` asked for it, since a picture that nobody looks at need not be
  /// drawn (a headless game looks only at its screenshots). What a frame leaves behind is let go of either way.
  static void DrawOnlyWhenAsked(bool onlyWhenAsked);
  /// Has the next `frames` frames drawn even when frames are drawn only when asked for.
  static void DrawNext(int frames);
  /// The screen as last drawn. Throws when nothing has been.
  static Bitmap Screenshot();

  /// Adds what shows in a view to `list`, in order. It needs no device.
  static void Collect(const View& view, DrawList& list);
  static View OverlayView();
  /// Whether `one` is drawn before `other` when both show in a view: by sorting layer, order, the farther first, and
  /// then the one listed first.
  static bool DrawnBefore(const Drawable& one, const Drawable& other);

  static Event<const RenderTexture&> OnDrawn;
};

}  // namespace display
