#include "display/ui/graphics/shadow.h"

#include "base/object/change.h"

namespace display {

DESCRIBE(Shadow, "Engine")
    .Field(FIELD_AS(m_Color, "color"))
    .Field(FIELD_AS(m_Distance, "distance"))
    .Field(FIELD_AS(m_UseGraphicAlpha, "useGraphicAlpha"));

void Shadow::SetColor(Rgba color) {
  if (Change(m_Color, color)) SetMeshDirty();
}

void Shadow::SetDistance(Vec2 distance) {
  if (Change(m_Distance, distance)) SetMeshDirty();
}

void Shadow::SetUseGraphicAlpha(bool use) {
  if (Change(m_UseGraphicAlpha, use)) SetMeshDirty();
}

void Shadow::Modify(Mesh& mesh) const { AddCopiesBehind(mesh, {m_Distance}); }

void Shadow::AddCopiesBehind(Mesh& mesh, std::initializer_list<Vec2> shifts) const {
  const Mesh original = std::exchange(mesh, {});
  for (Vec2 shift : shifts) mesh.Append(original, {.origin = ToVec3(FiniteOrZero(shift))});
  for (Vertex& vertex : mesh.vertices) {
    const float opacity = m_UseGraphicAlpha ? vertex.color.ToRgba().a : 1;
    vertex.color = Rgba32::From(m_Color.WithAlpha(m_Color.a * opacity));
  }
  mesh.Append(original);
}

DESCRIBE(Outline, "Engine");

void Outline::Modify(Mesh& mesh) const {
  const auto [x, y] = Distance();
  AddCopiesBehind(mesh, {{x, y}, {x, -y}, {-x, y}, {-x, -y}});
}

}  // namespace display
