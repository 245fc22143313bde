/*
 * Draws a text block as a canvas graphic, snapped to the pixel grid that it is shown on. BuildMesh
 * looks up the canvas and guesses a resolution; Submit then reuses that canvas on each draw and
 * marks the mesh dirty when the resolution has to follow a new scale.
 */
#include "display/ui/ui_text.h"

#include "display/render/components/camera.h"
#include "display/render/screen.h"
#include "display/ui/canvas.h"
#include "engine/frame/frame.h"

namespace display {

DESCRIBE(UIText, "Engine");

void UIText::Describe(DescriptionOf<Self> type) { DescribeText<Self>(type); }

std::optional<std::string> UIText::LinkAt(Vec2 screenPoint) const {
  const Ptr<Canvas> canvas = GetCanvas();
  if (!canvas) return std::nullopt;
  return GetLayout().LinkAt(GetTransform()->ToLocal(ToVec3(canvas->ScreenToWorld(screenPoint))).XY());
}

LayoutSizes UIText::MeasureLayout(Axis axis) {
  // The height is measured for the width that the box has now, so the width must be settled before
  // it.
  return {.min = 0, .preferred = axis == Axis::Horizontal ? PreferredSize().x : PreferredSize(TextBox().width).y};
}

void UIText::OnTextChanged(bool resized) {
  SetMeshDirty();
  if (resized) SetLayoutDirty();
}

PixelGrid UIText::Grid() const {
  if (!m_Canvas) return {};
  const float scale = m_Canvas->ScaleFactor();
  // Half the screen in canvas units: 1920 by 1080 at a scale of 2 starts the grid at (-480, -270).
  if (m_Canvas->Mode() != CanvasMode::World) return {-Screen::Size() / (2 * scale), scale};
  const Ptr<Camera> camera = m_Canvas->GetCamera();
  return camera ? PixelGrid::Of(camera->GetView()) : PixelGrid();
}

void UIText::BuildMesh(Mesh& mesh) {
  m_Canvas = GetCanvas();
  m_Resolution.Guess(Grid(), GetTransform()->LocalToWorld());
  m_Atlas = BuildTextMesh(mesh, Color(), m_Resolution.Value());
}

void UIText::Submit(DrawList& list, const Affine& toWorld, Rgba tint) {
  const PixelGrid grid = Grid();
  Graphic::Submit(list, grid.Snapped(toWorld), tint);
  // This draw has already gone out with the old mesh; the new resolution shows after a rebuild.
  if (m_Resolution.Follow(grid, toWorld)) SetMeshDirty();
  AnimateSprites(Frame::UnscaledTime());
}

}  // namespace display
