#pragma once

#include "display/common.h"
#include "display/render/mesh.h"
#include "display/skeleton/skeleton_data.h"

namespace display {

/// The pose and the dress of one figure. Bones and slots have the indices that they have in its data.
class Skeleton : public RefCounted {
 public:
  /// Neighbours in the drawing order that share a texture and a material.
  struct Piece {
    Ref<Texture> texture;
    Ref<Material> material;
    Mesh mesh;
  };

  explicit Skeleton(Ref<SkeletonData> data);

  /// Of the whole figure. A negative one mirrors it.
  Vec2 scale = Vec2::One();

  const Ref<SkeletonData>& Data() const { return m_Data; }

  /// None when it wears only the default skin.
  const Ref<SkeletonSkin>& Skin() const { return m_Skin; }
  void SetSkin(Ref<SkeletonSkin> skin) { m_Skin = std::move(skin); }
  /// Throws KeyError when the data has no such skin.
  void SetSkinByName(std::string_view name);
  /// The skin that it wears, to be changed: a shared one, or none, is first replaced by one of its own.
  Ref<SkeletonSkin> OwnSkin();

  /// A slot keeps only the name of its attachment. What that is depends on the skin at the time.
  Ptr<SkeletonAttachment> AttachmentOf(int slot) const;

  BonePose& LocalPose(int bone) { return At(m_Poses, bone); }
  /// From the bone's space to the skeleton's, as of the last Solve.
  const Affine& SolvedPose(int bone) const { return At(m_Solved, bone); }

  void ResetBones();
  void ResetSlots();
  void ResetToSetupPose();
  /// Sets what the clip has keys for, and leaves the rest.
  void Apply(const SkeletonClip& clip, float seconds);
  /// Places the bones, and builds the pieces anew.
  void Solve();

  /// In the skeleton's space, from back to front.
  std::span<const Piece> Pieces() const { return std::span(m_Pieces).first(m_PieceCount); }
  const Bounds& LocalBounds() const { return m_Bounds; }

 private:
  struct SlotState {
    std::string attachment;
    Rgba color;
  };

  void AddAttachment(const SkeletonAttachment& attachment, Rgba32 color);
  Mesh& MeshFor(const SkeletonAttachment& attachment);

  Ref<SkeletonData> m_Data;
  Ref<SkeletonSkin> m_Skin;
  std::vector<BonePose> m_Poses;
  std::vector<Affine> m_Solved;
  std::vector<SlotState> m_Slots;
  /// Those beyond the count are kept for their storage.
  std::vector<Piece> m_Pieces;
  size_t m_PieceCount = 0;
  Bounds m_Bounds;
};

}  // namespace display
