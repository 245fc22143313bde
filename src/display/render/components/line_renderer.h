#pragma once

#include "display/common.h"
#include "display/render/components/line_mesh.h"
#include "display/render/components/renderer.h"

namespace display {

/// Draws a line through points.
class LineRenderer : public Renderer {
  REFLECTED(LineRenderer);

 public:
  /// False when the points, and the width, are in the object's own space.
  bool inWorldSpace = true;

  const std::vector<Vec3>& Points() const { return m_Points; }
  void SetPoints(std::vector<Vec3> points);
  const LineStyle& Style() const { return m_Style; }
  void SetStyle(const LineStyle& style);

  Bounds LocalBounds() const override { return Stroke().LocalBounds(); }
  void Draw(DrawList& list, const View& view) override { list.Add(Stroke().Read(), ToWorld(), PaintOf(0)); }

 protected:
  const Affine& ToWorld() const override;
  void OnFieldsChanged() override { m_Stroke.Reset(); }

 private:
  const SharedMesh& Stroke() const;

  std::vector<Vec3> m_Points;
  LineStyle m_Style;
  /// None until it is needed.
  mutable Ref<SharedMesh> m_Stroke;
};

}  // namespace display
