#pragma once

#include "display/common.h"
#include "display/skeleton/world_skeleton.h"

namespace display {

/// Keeps its object on a bone of the nearest WorldSkeleton above it, so that hit boxes and effects go along.
class BoneLink : public Component {
  REFLECTED(BoneLink);

 public:
  enum class Mode {
    Follow,    ///< the object takes the bone's place, angle and local scale
    Override,  ///< the same, except that the bone takes the object's local scale
  };

  std::string bone;
  Mode mode = Mode::Follow;

 protected:
  void OnEnabled() override;
  void OnDisabled() override { m_Subscriptions = {}; }

 private:
  void DriveBone();
  void FollowBone();
  std::optional<int> FindBone();

  Weak<WorldSkeleton> m_Figure;
  std::array<Subscription, 2> m_Subscriptions;
  bool m_Reported = false;
};

}  // namespace display
