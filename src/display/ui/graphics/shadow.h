#pragma once

#include "display/common.h"
#include "display/ui/graphic.h"

namespace display {

/// Draws a shifted, recoloured copy of a graphic behind it.
class Shadow : public MeshEffect {
  REFLECTED(Shadow);

 public:
  Rgba Color() const { return m_Color; }
  void SetColor(Rgba color);
  Vec2 Distance() const { return m_Distance; }
  void SetDistance(Vec2 distance);
  /// Whether the copy fades with the graphic.
  bool UseGraphicAlpha() const { return m_UseGraphicAlpha; }
  void SetUseGraphicAlpha(bool use);

  void Modify(Mesh& mesh) const override;

 protected:
  void AddCopiesBehind(Mesh& mesh, std::initializer_list<Vec2> shifts) const;

 private:
  Rgba m_Color{0, 0, 0, 0.5f};
  Vec2 m_Distance{1, -1};
  bool m_UseGraphicAlpha = true;
};

/// A shadow towards each of the four corners.
class Outline final : public Shadow {
  REFLECTED(Outline);

 public:
  void Modify(Mesh& mesh) const override;
};

}  // namespace display
