/*
 * Draws a footprint's block of cells as one diamond through the BuildGridForIsometric on the same
 * object. A footprint puts its own handler in the grid's redraw slot when created; DrawGrid then
 * copies the settings and asks for a redraw, and the handler supplies the corners. Enabling and
 * disabling switch the shared grid and its colour. The sprite marker leaves the redraw slot alone
 * and only sets the grid's cell size and colour.
 */
#include "project/isometric/build/footprint_grid.h"

#include "engine/scene/scene_object.h"
#include "project/isometric/build/build_grid.h"

namespace project {

using Footprint = FootprintGridForIsometric;

// The top is the sum of left and right, since the bottom is the origin. With g {1, 0.5} and size
// {2, 3}: left {-3, 1.5}, right {2, 1}, top {-1, 2.5}.
Footprint::Corners Footprint::CornersOf(Vec2 g, Vec2i size) {
  const float mx = static_cast<float>(size.x), my = static_cast<float>(size.y);
  return {.left = {-g.x * my, g.y * my, 0},
          .right = {g.x * mx, g.y * mx, 0},
          .top = {g.x * (mx - my), g.y * (mx + my), 0},
          .bottom = {}};
}

void Footprint::OnCreated() {
  m_BuildGridForIsometric = Owner()->FindComponent<BuildGridForIsometric>();
  if (const Ptr<BuildGridForIsometric> grid = m_BuildGridForIsometric) {
    // Assigned, not added: of several footprints on one object, the one created last draws its
    // diamond.
    grid->OnRebuild = Action(this, &Footprint::OnGridRebuild);
  }
}

void Footprint::OnEnabled() {
  const Ptr<BuildGridForIsometric> grid = m_BuildGridForIsometric;
  if (!grid) return;
  grid->SetEnabled(true);
  // Shows at the next redraw.
  grid->gridColor = gridColor;
}

void Footprint::OnDisabled() {
  const Ptr<BuildGridForIsometric> grid = m_BuildGridForIsometric;
  if (!grid) return;
  for (const Ptr<Footprint>& other : Owner()->FindComponents<Footprint>()) {
    // Only a running footprint of exactly the same class keeps the grid lit; a derived or sibling
    // class does not count.
    if (Same(other, this) || &other->GetTypeInfo() != &GetTypeInfo() || !other->IsRunning()) continue;
    grid->gridColor = other->gridColor;
    return;
  }
  grid->SetEnabled(false);
}

void Footprint::CopySettings() {
  const Ptr<BuildGridForIsometric> grid = m_BuildGridForIsometric;
  if (!grid) return;
  grid->gridSize = gridSize;
  grid->gridColor = gridColor;
  grid->sortingLayer = sortingLayer;
  // Without an outline of its own, a footprint leaves the grid's outline values as they were.
  if (HasOutline()) {
    grid->OutlineWidth = outlineWidth;
    grid->OutlineColor = outlineColor;
  }
}

void Footprint::DrawGrid() {
  const Ptr<BuildGridForIsometric> grid = m_BuildGridForIsometric;
  if (!grid) return;
  // Settings go first, so that the redraw already uses them.
  CopySettings();
  grid->ReBuild();
}

void Footprint::OnGridRebuild() {
  const Ptr<BuildGridForIsometric> grid = m_BuildGridForIsometric;
  if (!grid) return;
  const Corners corners = CornersOf(gridSize, size);
  grid->BuildMesh(corners.left, corners.right, corners.top, corners.bottom);
}

void SpriteGridForIsometric::OnCreated() {
  m_BuildGridForIsometric = Owner()->FindComponent<BuildGridForIsometric>();
  if (const Ptr<BuildGridForIsometric> grid = m_BuildGridForIsometric) grid->sortingLayer = 0;
}

void SpriteGridForIsometric::OnEnabled() {
  const Ptr<BuildGridForIsometric> grid = m_BuildGridForIsometric;
  if (!grid) return;
  grid->SetEnabled(true);
  // With the default ratio 0.5, width 0.1 and size 3 this is 0.3 by 0.15.
  grid->gridSize = {Width(), Height()};
  grid->gridColor = {0, 1, 1, 1};
  grid->ReBuild();
}

void SpriteGridForIsometric::OnDisabled() {
  if (const Ptr<BuildGridForIsometric> grid = m_BuildGridForIsometric) grid->SetEnabled(false);
}

DESCRIBE(FootprintGridForIsometric, "Project.Scene")
    .With(Requires<BuildGridForIsometric>())
    .Field(FIELD(gridSize), "格子尺寸")
    .Field(FIELD(gridColor), "格子颜色")
    .Field(FIELD(sortingLayer), "层级")
    .Field(FIELD(outlineWidth), "描边宽度")
    .Field(FIELD(outlineColor), "描边颜色")
    .Field(FIELD(size), "尺寸");
DESCRIBE(BuildMultipleGridForIsometric, "Project.Scene");
DESCRIBE(DecorationCarpetMultipleGridForIsometric, "Project.Scene");
DESCRIBE(ShipMultipleGridForIsometric, "Project.Scene");
DESCRIBE(SpriteGridForIsometric, "Project.Scene")
    .With(Requires<BuildGridForIsometric>())
    .Field(FIELD(ratio), "比例")
    .Field(FIELD(width), "宽度")
    .Field(FIELD(size), "尺寸");

}  // namespace project
