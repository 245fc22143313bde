/*
 * Draws a text block as a mesh in the world. Changes only mark the mesh stale; Draw rebuilds it at
 * most once, at the resolution that the view calls for, and then adds it once for each paint slot.
 */
#include "display/text/world_text.h"

#include "engine/frame/frame.h"

namespace display {

DESCRIBE(WorldText, "Engine").Field(FIELD_AS(m_Color, "color")).Field(FIELD_AS(m_Size, "size"));

void WorldText::Describe(DescriptionOf<Self> type) { DescribeText<Self>(type); }

WorldText::WorldText() {
  SetFontSize(0.3f);
  SetAlignment(TextAlignment::Center);
  SetWraps(false);
}

void WorldText::SetColor(Rgba color) {
  m_Color = color;
  m_MeshStale = true;
}

void WorldText::SetSize(Vec2 size) {
  m_Size = size;
  m_MeshStale = true;
}

Bounds WorldText::LocalBounds() const {
  const Rect extent = GetLayout().Extent();
  return Bounds::FromMinMax(ToVec3(extent.Min()), ToVec3(extent.Max()));
}

void WorldText::Draw(DrawList& list, const View& view) {
  const PixelGrid grid = PixelGrid::Of(view);
  m_Resolution.Guess(grid, ToWorld());
  // Not a short-circuit: Follow runs even when the mesh is already stale.
  m_MeshStale |= m_Resolution.Follow(grid, ToWorld());
  AnimateSprites(Frame::UnscaledTime());
  if (std::exchange(m_MeshStale, false)) {
    m_Mesh.Clear();
    // The mesh's texture coordinates belong to this atlas, so both are replaced together.
    m_Atlas = BuildTextMesh(m_Mesh, m_Color, m_Resolution.Value());
  }
  for (int slot = 0; slot < SlotCount(); ++slot)
    list.Add(m_Mesh, grid.Snapped(ToWorld()), PaintOf(slot, m_Atlas.Get()));
}

}  // namespace display
