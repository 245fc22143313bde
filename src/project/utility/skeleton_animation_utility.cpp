/*
 * Starts animations on skeleton players and swaps the picture in one slot, by taking the
 * attachment from the default skin and writing it, changed or not, into the skeleton's own skin.
 */
#include "project/utility/skeleton_animation_utility.h"

namespace project {

void SkeletonAnimationUtility::SetAnimation(Ptr<SkeletonPlayer> component, std::string skinName,
                                            std::string animationName, bool loop, float trackTime) {
  if (animationName.empty()) return;
  component->SetInitialSkin(std::move(skinName));
  component->Play(std::move(animationName), loop, trackTime);
}

void SkeletonAnimationUtility::SetSprite(Ptr<WorldSkeleton> component, std::string_view slotName, Ref<Sprite> sprite,
                                         Ptr<Material> material) {
  if (!component || !component->GetSkeleton()) return;
  Skeleton& skeleton = *component->GetSkeleton();
  const std::optional<int> index = skeleton.Data()->FindSlot(slotName);
  if (!index) return;

  const std::string& attachmentName = skeleton.Data()->Slots()[*index].attachment;
  if (attachmentName.empty()) return Log::Error("插槽不存在: {0}", slotName);
  Ref<SkeletonAttachment> attachment = skeleton.Data()->DefaultSkin()->Find(*index, attachmentName);
  if (!attachment) return Log::Error("插槽不存在: {0}, {1}", slotName, attachmentName);

  if (sprite && material) {
    // The texture goes onto a copy, so whoever else uses the caller's material keeps the old
    // texture.
    const Ref<Material> copy = material->Copy();
    copy->SetMainTexture(sprite->GetTexture());
    attachment = attachment->WithSprite(std::move(sprite), copy);
  }
  // Without a sprite or a material, `attachment` is still the default one, and writing it over an
  // earlier swap brings the picture back.
  skeleton.OwnSkin()->Set(*index, attachmentName, attachment);
  skeleton.ResetSlots();
  component->Refresh();
}

}  // namespace project
