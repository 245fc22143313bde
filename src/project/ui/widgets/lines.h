// Lines through points given in a graphic's own UI coordinates, in the graphic's colour.
#pragma once

#include "display/ui/graphic.h"
#include "project/common.h"

namespace project {

/// A line through points that can be replaced all at once, `LineWidth()` wide; its leaf draws it.
class PointLine : public Graphic {
 public:
  const std::vector<Vec2>& Points() const { return m_Points; }
  uint32_t LineWidth() const { return m_LineWidth; }
  /// Shows at the next rebuild that something else asks for.
  void SetLineWidth(uint32_t width) { m_LineWidth = width; }

  /// Replaces the points, whatever else holds them back; none on an empty line changes nothing.
  void ResetLine(const std::vector<Vec2>* points);

 protected:
  /// Before the points are replaced: what the leaf kept of the former ones goes.
  virtual void OnReset() {}

  std::vector<Vec2> m_Points;
  uint32_t m_LineWidth = 5;
};

/// A solid line that grows point by point: each build replays the quads of the earlier points and works out only the
/// newest part again.
class Line : public PointLine {
  REFLECTED(Line);

 public:
  void AddPoint(std::initializer_list<Vec2> points);
  void ClearPoint();

 protected:
  void BuildMesh(Mesh& mesh) override;

 private:
  void OnReset() override;

  /// The last point of the previous build; 0 when nothing is cached.
  int32_t m_LastIndex = 0;
  /// Every quad of the previous build but its last, whose far end moves when a point is added.
  std::vector<Vertex> m_UIVertexList;
  /// The vertices of the previous build: each build starts from an empty mesh.
  size_t m_LastBuildVertexCount = 0;
};

/// A smooth curve through the points.
class LineForBezier : public Graphic {
  REFLECTED(LineForBezier);

 public:
  /// The list itself, not a copy: its later changes show at the next build.
  void ResetLine(std::shared_ptr<std::vector<Vec2>> points, uint32_t segments, uint32_t lineWidth);

 protected:
  void BuildMesh(Mesh& mesh) override;

 private:
  std::shared_ptr<std::vector<Vec2>> m_Points = std::make_shared<std::vector<Vec2>>();
  /// Quads from each point to the next.
  uint32_t m_Segments = 5;
  uint32_t m_LineWidth = 5;
};

/// A dashed line that can be locked, saved and restored.
class LineForDummy : public PointLine {
  REFLECTED(LineForDummy);

 public:
  bool Locked() const { return m_Locked; }
  void SetLocked(bool locked) { m_Locked = locked; }

  /// Ignored while locked.
  void AddPoint(std::initializer_list<Vec2> points);
  void SaveLine() { m_SavePoints = m_Points; }
  /// Empty when nothing was saved.
  void LoadLine();

 protected:
  void BuildMesh(Mesh& mesh) override;

 private:
  uint32_t m_SolidLength = 10;
  uint32_t m_DummyLength = 5;
  std::optional<std::vector<Vec2>> m_SavePoints;
  bool m_Locked = false;
};

}  // namespace project
