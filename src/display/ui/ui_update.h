#pragma once

#include "display/common.h"
#include "display/ui/rect_transform.h"

namespace display {

/// The UI's turn in a frame, just before drawing: canvases fit the screen, layouts settle, dirty meshes are rebuilt.
class UIUpdate {
 public:
  /// Every frame, before any of that.
  static Event<> OnBeforeRender;
  /// Every frame, between layout and meshes, with the rectangles whose group or fitter has just run; often none.
  static Event<std::span<const Weak<RectTransform>>> OnLayoutComplete;

  /// Does the work now, without the two events. Inside the work itself it does nothing.
  static void Flush();
  /// The frame loop calls it.
  static void RunFrame();

  /// The work done since the program started.
  struct Work {
    /// Rectangles measured, and rectangles placed or sized by a group or a fitter.
    int64_t layouts = 0;
    int64_t meshes = 0;
  };
  static inline Work workDone{0, 0};

 private:
  friend class Graphic;

  static void Queue(Graphic& graphic);
  static void RebuildMeshes();
};

}  // namespace display
