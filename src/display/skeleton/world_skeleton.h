#pragma once

#include "display/common.h"
#include "display/render/components/renderer.h"
#include "display/skeleton/skeleton_player.h"

namespace display {

/// Draws the WorldSkeleton on its object. Its materials are set by that: one slot for each that the pose uses.
class SkeletonRenderer : public Renderer {
  REFLECTED(SkeletonRenderer);

 public:
  Bounds LocalBounds() const override { return m_Skeleton ? m_Skeleton->LocalBounds() : Bounds(); }
  void Draw(DrawList& list, const View& view) override;

 private:
  friend class WorldSkeleton;

  Ref<Skeleton> m_Skeleton;
  /// The material slot of each of its pieces.
  std::vector<int> m_PieceSlots;
};

/// A skeleton in the world. Disabling it freezes the figure; disabling its renderer hides it.
class WorldSkeleton : public Component, public SkeletonPlayer {
  REFLECTED(WorldSkeleton);

 public:
  WorldSkeleton() : SkeletonPlayer(static_cast<Component&>(*this)) {}

  /// From a material of the skeleton to the one that is drawn in its place, from the next mesh on.
  OrderedMap<Ref<Material>, Ref<Material>> materialOverrides;

  Ptr<SkeletonRenderer> GetRenderer() const { return FindComponent<SkeletonRenderer>(); }

 protected:
  void OnCreated() override { CheckPlayerFields(); }
  void OnEnabled() override { StartStepping(); }
  void OnFieldsChanged() override { CheckPlayerFields(); }

 private:
  static void Describe(DescriptionOf<Self> type);

  void OnSolved() override;
  Ref<Material> Overridden(const Ref<Material>& material) const;

  /// As last given to the renderer, which keeps any copies of its own until these change.
  std::vector<Ref<Material>> m_Materials;
};

}  // namespace display
