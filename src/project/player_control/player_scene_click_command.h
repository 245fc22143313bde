#pragma once

#include "display/navigation/navigation_agent.h"
#include "engine/scene/component.h"
#include "project/common.h"

namespace display {
class PointerEvent;
}  // namespace display
namespace fight_scene::asset {
class AbilitiesAsset;
}  // namespace fight_scene::asset
namespace fight_scene::container {
class Ability;
}  // namespace fight_scene::container
namespace fight_scene::effect {
class FightEffect;
class FightEffectMoveToTargetPosition;
}  // namespace fight_scene::effect

namespace project {

/// Walks the player to a clicked point of the scene, corner by corner of a navigation path, through its move ability.
/// Whoever takes direct control of the player stops such walks with Stop(). Main thread.
class PlayerSceneClickCommand : public Component {
  REFLECTED(PlayerSceneClickCommand);

 public:
  /// Lets the editor offer the ability ids; not read at run time.
  Ref<fight_scene::asset::AbilitiesAsset> asset;
  uint32_t moveAbilityId = 0;

  /// Ends every move ability that a click started, and every fired ability of that fight that moves its owner.
  static void Stop();
  /// Move abilities that clicks started and that have not ended.
  static std::vector<Ref<fight_scene::container::Ability>>& AbilityList() { return s_AbilityList; }

  /// A click at a screen position: plans the walk there. Answers true, so that the click goes on to what lies
  /// beneath.
  bool OnClick(Ptr<SceneObject> object, display::PointerEvent& event, const Any& userData);
  /// Plans the walk to a world point, as a click there does.
  void WalkTo(Vec3 target);

 protected:
  /// The player sprite that clicks move: the scene manager's, if it is one.
  virtual Ptr<Component> ScenePlayer() const;

  void OnEnabled() override;
  void OnDisabled() override;
  void OnUpdate() override;

 private:
  void OnOver(Ptr<fight_scene::effect::FightEffect> effect);
  /// Turns the player by the sign of direction.x; straight up or down gives +1.
  void CalcDirection(Vec3 direction);
  void EndWalk();

  display::NavigationPath m_NavMeshPath;
  std::vector<Vec3> m_Path = std::vector<Vec3>(8);
  int32_t m_PathCount = 0;
  int32_t m_PathIndex = 0;
  Weak<Component> m_Player;
  Ref<fight_scene::container::Ability> m_MoveAbility;
  Ref<fight_scene::effect::FightEffectMoveToTargetPosition> m_MoveEffect;

  static inline std::vector<Ref<fight_scene::container::Ability>> s_AbilityList;
};

}  // namespace project
