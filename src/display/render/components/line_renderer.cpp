/*
 * Keeps a line's points and style and strokes them into a cached mesh when bounds or drawing first
 * ask for it; each setter drops that mesh.
 */
#include "display/render/components/line_renderer.h"

namespace display {

DESCRIBE(LineRenderer, "Engine")
    .Field(FIELD_AS(m_Points, "points"))
    .Field(FIELD_AS(m_Style, "style"))
    .Field(FIELD(inWorldSpace));

void LineRenderer::SetPoints(std::vector<Vec3> points) {
  m_Points = std::move(points);
  m_Stroke.Reset();
}

void LineRenderer::SetStyle(const LineStyle& style) {
  m_Style = style;
  m_Stroke.Reset();
}

const Affine& LineRenderer::ToWorld() const {
  // Static, because the caller gets a reference.
  static constexpr Affine kUnmoved;
  return inWorldSpace ? kUnmoved : Renderer::ToWorld();
}

const SharedMesh& LineRenderer::Stroke() const {
  if (!m_Stroke) {
    m_Stroke = Make<SharedMesh>();
    AddLine(m_Stroke->Edit(), m_Points, m_Style);
  }
  return *m_Stroke;
}

}  // namespace display
