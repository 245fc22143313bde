/*
 * Keeps a graphic's mesh and bounds, and hands the mesh to the draw list. Changes merely set a
 * dirty flag and queue a running graphic with UIUpdate; GetMesh does the building. Submit and
 * DrawnRect read the stored result without building, so GetMesh must run before them for a change
 * to show.
 */
#include "display/ui/graphic.h"

#include "display/ui/canvas_walk.h"
#include "display/ui/ui_update.h"

namespace display {

DESCRIBE(Graphic, "Engine")
    .With(OnePerObject())
    .Field(FIELD_AS(m_Color, "color"))
    .Field(FIELD_AS(m_Material, "material"))
    .Field(FIELD_AS(m_RaycastTarget, "raycastTarget"));

void Graphic::SetColor(Rgba color) {
  if (!Identical(std::exchange(m_Color, color), color)) SetMeshDirty();
}

bool Graphic::IsShown() const {
  if (!IsRunning()) return false;
  const CanvasState state = CanvasState::At(*Owner());
  // Only the alpha of groups counts here; a graphic that is transparent by its own colour or tint
  // still passes.
  return state.alpha > 0 && state.Presents(*this);
}

Ptr<Canvas> Graphic::GetCanvas() const { return Canvas::Of(this); }

float Graphic::CanvasScale() const {
  const Ptr<Canvas> canvas = GetCanvas();
  return canvas ? canvas->ScaleFactor() : 1;
}

void Graphic::SetMeshDirty() {
  // The flag is set even when the graphic is not running, so GetMesh rebuilds whenever it is next
  // called.
  m_MeshDirty = true;
  if (IsRunning()) UIUpdate::Queue(*this);
}

void Graphic::SetLayoutDirty() {
  Layout::MarkDirty(GetRectTransform());
  if (IsRunning()) OnLayoutDirty.Raise();
}

const Mesh& Graphic::GetMesh() {
  // The flag is cleared before the build, so a SetMeshDirty made during it is kept for another
  // one.
  if (!std::exchange(m_MeshDirty, false)) return m_Mesh;
  ++UIUpdate::workDone.meshes;
  m_Mesh.Clear();
  BuildMesh(m_Mesh);
  for (Ptr<MeshEffect> effect : FindComponents<MeshEffect>()) {
    if (effect->Enabled()) effect->Modify(m_Mesh);
  }
  // Measured after the effects, so that DrawnRect covers what they add outside the rectangle and
  // masks do not drop it too early.
  m_MeshBounds = m_Mesh.ComputeBounds().XY();
  return m_Mesh;
}

Rect Graphic::DrawnRect() const {
  const Rect& own = GetRectTransform()->LocalRect();
  return m_MeshBounds.IsEmpty() ? own : own.Union(m_MeshBounds);
}

void Graphic::Submit(DrawList& list, const Affine& toWorld, Rgba tint) {
  if (!m_Mesh.IsEmpty()) list.Add(m_Mesh, toWorld, {.material = GetMaterial().Get(), .texture = MainTexture()}, tint);
}

void Graphic::BuildMesh(Mesh& mesh) {
  const Rect& rect = GetRectTransform()->LocalRect();
  if (!rect.IsEmpty()) mesh.AddQuad(rect, {0, 0, 1, 1}, Rgba32::From(m_Color));
}

void Graphic::OnEnabled() {
  GetRectTransform()->parts.graphic = this;
  SetMeshDirty();
  SetLayoutDirty();
}

void Graphic::OnDisabled() { SetLayoutDirty(); }

void Graphic::OnFieldsChanged() {
  SetMeshDirty();
  SetLayoutDirty();
}

DESCRIBE(MeshEffect, "Engine");

void MeshEffect::SetMeshDirty() {
  if (Ptr<Graphic> graphic = FindComponent<Graphic>()) graphic->SetMeshDirty();
}

}  // namespace display
