#pragma once

#include "project/common.h"

namespace fight::container {
class Ability;
}

namespace project {

/// Walks the player to a clicked point of the scene, corner by corner of a navigation path, through its move ability.
/// Whoever takes direct control of the player stops such walks with Stop(). Main thread.
// TODO(player_control): the click, the path and the walk from corner to corner.
class PlayerSceneClickCommand {
 public:
  /// Ends every move ability that a click started, and every fired ability of that fight that moves its owner.
  static void Stop();
  /// Move abilities that clicks started and that have not ended.
  static std::vector<Ref<fight::container::Ability>>& AbilityList() { return s_AbilityList; }

 private:
  static inline std::vector<Ref<fight::container::Ability>> s_AbilityList;
};

}  // namespace project
