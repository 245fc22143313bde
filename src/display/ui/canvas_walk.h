// What drawing and raycasting share: which graphics a canvas shows, in what order, and under what conditions.
#pragma once

#include "display/common.h"
#include "display/ui/canvas.h"
#include "display/ui/graphic.h"

namespace display {

/// What the canvases, groups and masks on an object and above it make of its graphic.
struct CanvasState {
  /// For an active object.
  static CanvasState At(const SceneObject& object);
  /// Takes in what one more object, a child of the last, has on it.
  void Enter(const RectTransform& rect);

  /// Whether the graphic is drawn, unless it is transparent.
  bool Presents(const Graphic& graphic) const;

  bool onCanvas = false;
  bool hidden = false;
  bool hasRaycaster = false;
  bool blocksRaycasts = true;
  float alpha = 1;
  /// In the world.
  std::optional<Rect> clip;
};

using GraphicVisitor = std::function<void(Graphic& graphic, const CanvasState& state)>;

/// Visits the graphics that are presented in a canvas's turn, back to front. The visitor must not change the scene.
void WalkCanvas(const Canvas& canvas, const GraphicVisitor& visit);

}  // namespace display
