#pragma once

#include "display/common.h"
#include "display/skeleton/skeleton_player.h"
#include "display/ui/graphic.h"

namespace display {

/// A skeleton in a canvas, with its origin on the rectangle's pivot. The rectangle's size does not scale it.
class UISkeleton : public Graphic, public SkeletonPlayer {
  REFLECTED(UISkeleton);

 public:
  UISkeleton() : SkeletonPlayer(static_cast<Component&>(*this)) {}

  /// Units of the canvas to one of the skeleton.
  float pixelsPerUnit = 100;

  void Submit(DrawList& list, const Affine& toWorld, Rgba tint) override;

 protected:
  void OnCreated() override { CheckPlayerFields(); }
  void OnEnabled() override;
  void OnFieldsChanged() override;
  /// Only the bounds, for culling: what is drawn is the skeleton's own pieces.
  void BuildMesh(Mesh& mesh) override;

 private:
  static void Describe(DescriptionOf<Self> type);

  void OnSolved() override { SetMeshDirty(); }
  Affine ToCanvasUnits() const { return BonePose{.scale = Vec2::One() * pixelsPerUnit}.ToAffine(); }
};

}  // namespace display
