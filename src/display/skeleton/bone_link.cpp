/*
 * Ties an object to a bone through two events of the figure's refresh. OnPosed comes before the
 * skeleton is solved, when a bone's scale can still be changed; OnMeshUpdated comes after, when
 * the bone's solved place can be read.
 */
#include "display/skeleton/bone_link.h"

namespace display {

DESCRIBE_ENUM(BoneLink::Mode, "Engine.BoneLink", Follow, Override);
DESCRIBE(BoneLink, "Engine").Field(FIELD(bone)).Field(FIELD(mode));

void BoneLink::OnEnabled() {
  m_Figure = Owner()->Parent() ? Owner()->Parent()->FindInParents<WorldSkeleton>() : nullptr;
  if (!m_Figure) return Log::Error("{0} has no WorldSkeleton above it", *this);
  m_Subscriptions = {m_Figure->OnPosed.Subscribe(this, &Self::DriveBone),
                     m_Figure->OnMeshUpdated.Subscribe(this, &Self::FollowBone)};
}

void BoneLink::DriveBone() {
  if (mode != Mode::Override) return;
  const std::optional<int> index = FindBone();
  // Each refresh first resets the bones to their setup pose, so the scale has to be written every
  // time.
  if (index) m_Figure->GetSkeleton()->LocalPose(*index).scale = GetTransform()->LocalScale().XY();
}

void BoneLink::FollowBone() {
  const std::optional<int> index = FindBone();
  if (!index) return;
  Skeleton& skeleton = *m_Figure->GetSkeleton();
  const Affine& pose = skeleton.SolvedPose(*index);
  const Transform& figure = *m_Figure->GetTransform();
  Transform& own = *GetTransform();
  own.SetPosition(figure.ToWorld(pose.origin));
  // The angle is that of the bone's solved x axis: (0, 1) adds 90 degrees to the figure's own.
  own.SetAngles(figure.Angles() + Vec3{0, 0, std::atan2(pose.x.y, pose.x.x) * kDegreesPerRadian});
  if (mode == Mode::Follow) own.SetLocalScale(ToVec3(skeleton.LocalPose(*index).scale, 1));
}

std::optional<int> BoneLink::FindBone() {
  if (!m_Figure || !m_Figure->GetSkeleton()) return std::nullopt;
  const SkeletonData& data = *m_Figure->GetSkeleton()->Data();
  const std::optional<int> index = data.FindBone(bone);
  // This runs at every refresh, so the flag keeps a missing bone from filling the log.
  if (!index && !std::exchange(m_Reported, true)) Log::Error("{0}: {1} has no bone \"{2}\"", *this, data, bone);
  return index;
}

}  // namespace display
