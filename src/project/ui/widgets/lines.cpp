/*
 * Keeps the points of three kinds of line and turns them into meshes. Changing the points only
 * marks the mesh dirty; BuildMesh later clears it and draws through LineVertexUtility. Line alone
 * keeps quads between builds, and drops them when its points are replaced or cleared.
 */
#include "project/ui/widgets/lines.h"

#include "project/utility/line_vertex_utility.h"

namespace project {

void PointLine::ResetLine(const std::vector<Vec2>* points) {
  if (m_Points.empty() && !points) return;
  // OnReset leaves m_Points alone, so even the line's own Points() can be passed in.
  OnReset();
  m_Points = points ? *points : std::vector<Vec2>{};
  SetMeshDirty();
}

void Line::OnReset() {
  m_LastIndex = 0;
  m_UIVertexList.clear();
}

void Line::AddPoint(std::initializer_list<Vec2> points) {
  m_Points.insert(m_Points.end(), points.begin(), points.end());
  SetMeshDirty();
}

void Line::ClearPoint() {
  OnReset();
  m_Points.clear();
  SetMeshDirty();
}

void Line::BuildMesh(Mesh& mesh) {
  // Starts over if the last build had fewer than three points or made less than one quad per
  // segment, as the cache would then not match the points.
  if (m_LastIndex < 2 || m_LastBuildVertexCount < 4 * static_cast<size_t>(m_LastIndex)) {
    m_LastIndex = 0;
    m_UIVertexList.clear();
  }
  mesh.Clear();
  const int32_t start = m_LastIndex;
  if (start < 1) m_UIVertexList.clear();
  for (size_t k = 0; k + 4 <= m_UIVertexList.size(); k += 4) {
    mesh.AddQuad({m_UIVertexList[k], m_UIVertexList[k + 1], m_UIVertexList[k + 2], m_UIVertexList[k + 3]});
  }
  LineVertexUtility::DrawLine(mesh, start, m_Points, m_LineWidth, Color());
  const size_t cached = m_UIVertexList.size();
  // With 4 points and 12 vertices this keeps 8, two quads of three, and m_LastIndex becomes 3.
  // Adding to `i` instead of subtracting from the size avoids an unsigned wrap on an empty mesh.
  for (size_t i = cached; i + 4 < mesh.vertices.size(); ++i) m_UIVertexList.push_back(mesh.vertices[i]);
  m_LastIndex = std::max<int32_t>(static_cast<int32_t>(m_Points.size()) - 1, 0);
  m_LastBuildVertexCount = mesh.vertices.size();
}

void LineForBezier::ResetLine(std::shared_ptr<std::vector<Vec2>> points, uint32_t segments, uint32_t lineWidth) {
  // Null becomes an empty list, so BuildMesh can dereference m_Points unchecked.
  m_Points = points ? std::move(points) : std::make_shared<std::vector<Vec2>>();
  m_Segments = segments;
  m_LineWidth = lineWidth;
  SetMeshDirty();
}

void LineForBezier::BuildMesh(Mesh& mesh) {
  mesh.Clear();
  LineVertexUtility::DrawBeziers(mesh, *m_Points, m_Segments, m_LineWidth, Color());
}

void LineForDummy::AddPoint(std::initializer_list<Vec2> points) {
  // The lock stops only this: ResetLine and LoadLine still change the points.
  if (m_Locked) return;
  m_Points.insert(m_Points.end(), points.begin(), points.end());
  SetMeshDirty();
}

void LineForDummy::LoadLine() {
  m_Points = m_SavePoints.value_or(std::vector<Vec2>{});
  SetMeshDirty();
}

void LineForDummy::BuildMesh(Mesh& mesh) {
  mesh.Clear();
  LineVertexUtility::DrawDummyLine2(mesh, m_Points, m_LineWidth, m_SolidLength, m_DummyLength, Color());
}

DESCRIBE(Line, "Project.UI").Field(FIELD_AS(m_Points, "m_Points")).Field(FIELD_AS(m_LineWidth, "m_LineWidth"));
DESCRIBE(LineForBezier, "Project.UI")
    .Field(FIELD_AS(m_Segments, "m_Segments"))
    .Field(FIELD_AS(m_LineWidth, "m_LineWidth"));
DESCRIBE(LineForDummy, "Project.UI")
    .Field(FIELD_AS(m_Points, "m_Points"))
    .Field(FIELD_AS(m_LineWidth, "m_LineWidth"))
    .Field(FIELD_AS(m_SolidLength, "m_SolidLength"))
    .Field(FIELD_AS(m_DummyLength, "m_DummyLength"));

}  // namespace project
