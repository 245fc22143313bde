#pragma once

#include "display/animation/keys.h"
#include "display/common.h"
#include "display/skeleton/skeleton_skin.h"
#include "engine/scene/transform.h"

namespace display {

/// Relative to the parent bone. The angle is in degrees, counter-clockwise.
struct BonePose {
  Affine ToAffine() const { return Affine::FromPose(ToVec3(position), {0, 0, angle}, ToVec3(scale, 1)); }

  Vec2 position;
  float angle = 0;
  Vec2 scale = Vec2::One();
};

/// One animation of a skeleton.
struct SkeletonClip {
  /// Positions and angles are added to the setup pose; scales multiply it.
  struct BoneKeys {
    int bone = 0;
    Keys<Vec2> position;
    Keys<float> angle;
    Keys<Vec2> scale;
  };

  struct SlotKeys {
    int slot = 0;
    Keys<std::string> attachment;
    Keys<Rgba> color;
  };

  struct FrameEvent {
    float time = 0;
    std::string name;
  };

  std::string name;
  /// In seconds.
  float duration = 0;
  /// In order of time.
  std::vector<FrameEvent> events;
  std::vector<BoneKeys> bones;
  std::vector<SlotKeys> slots;
};

/// Bones, slots, skins and animations: a `.skeleton` file. See docs/engine/skeletons.md.
class SkeletonData : public Asset {
  REFLECTED(SkeletonData);

 public:
  static constexpr int kNoBone = -1;

  struct Bone {
    std::string name;
    /// Always an earlier bone.
    int parent = kNoBone;
    BonePose setup;
  };

  /// A place in the drawing order, which shows one attachment at a time.
  struct Slot {
    std::string name;
    int bone = 0;
    /// The name of what it shows in the setup pose; empty for nothing.
    std::string attachment;
    Rgba color = Rgba::White();
  };

  std::span<const Bone> Bones() const { return m_Bones; }
  /// From back to front.
  std::span<const Slot> Slots() const { return m_Slots; }
  std::optional<int> FindBone(std::string_view name) const;
  std::optional<int> FindSlot(std::string_view name) const;

  /// Called "default". It supplies whatever the skin that a skeleton wears does not have.
  const Ref<SkeletonSkin>& DefaultSkin() const { return m_Skins.front(); }
  Ref<SkeletonSkin> FindSkin(std::string_view name) const;
  const SkeletonClip* FindAnimation(std::string_view name) const;
  /// For the attachments that have none.
  const Ref<Material>& GetMaterial() const { return m_Material ? m_Material : Material::Default(); }

 private:
  class Reader;

  void OnLoaded() override;

  Json m_WrittenBones, m_WrittenSlots, m_WrittenSkins, m_WrittenAnimations;
  Ref<Material> m_Material;

  std::vector<Bone> m_Bones;
  std::vector<Slot> m_Slots;
  std::vector<Ref<SkeletonSkin>> m_Skins{Make<SkeletonSkin>("default")};
  std::vector<SkeletonClip> m_Animations;
};

}  // namespace display
