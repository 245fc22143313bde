// A character that walks after the player over the navigation mesh, through its own move and idle abilities.
#pragma once

#include <optional>

#include "display/navigation/navigation_agent.h"
#include "project/fight/sprite_kinds/sprite_npc.h"

namespace fight_scene::effect {
class FightEffect;
class FightEffectMoveToTargetPosition;
}  // namespace fight_scene::effect

namespace project {

/// Walks a character after the player corner by corner, stops near it and idles there, waits while the player talks
/// with it, and jumps it ahead along its path when it falls too far behind. A story step switches it with SetState.
class SpriteFollow : public Component {
  REFLECTED(SpriteFollow);

 public:
  /// Played when it has caught up.
  uint32_t defaultAbilityId = 0;
  /// Walks; holds a move-to-position effect.
  uint32_t moveAbilityId = 0;
  float minFollowDistance = 3;
  float maxFollowDistance = 15;
  bool state = false;

  void SetState(bool followState);
  /// Faces the direction by the sign of the root's x scale.
  void CalcDirection(Vec3 direction);
  /// Plans a path from the character to the player; false when there is none.
  bool CalculatePath();
  /// The move effect ended: on to the next corner.
  void OnOver(Ptr<fight_scene::effect::FightEffect> effect);

  /// Where a character that fell behind lands: on the path from the player back, where it is `maxDistance` from the
  /// player, interpolated between the corners around that point; none when no corner is that far.
  static std::optional<Vec3> CatchUpPosition(std::span<const Vec3> corners, Vec3 player, float maxDistance);

  int32_t PathIndex() const { return m_PathIndex; }
  int32_t PathCount() const { return m_PathCount; }
  std::span<const Vec3> Path() const { return {m_Path.data(), static_cast<size_t>(m_PathCount)}; }
  bool Pause() const { return m_Pause; }

 protected:
  void OnFirstFrame() override;
  /// The player it follows: the scene manager's.
  virtual Ptr<SpriteBase> Player() const;

 private:
  void OnUpdate() override;
  void FaceCorner(Vec3 position);
  void EndMove();
  /// Fires the idle ability once per arrival.
  void FireDefault();
  void WatchOver(bool watch);

  Weak<SpriteNpc> m_Sprite;
  Weak<NavigationAgent> m_NavMeshAgent;
  Ref<fight_scene::container::Ability> m_DefaultAbility;
  Ref<fight_scene::container::Ability> m_MoveAbility;
  Ref<fight_scene::effect::FightEffectMoveToTargetPosition> m_MoveEffect;
  Subscription m_FightEffectOverCallback;
  std::optional<Vec3> m_PlayerPosition;
  NavigationPath m_NavMeshPath;
  std::vector<Vec3> m_Path = std::vector<Vec3>(8);
  int32_t m_PathCount = 0;
  int32_t m_PathIndex = 0;
  bool m_Pause = false;
  bool m_DefaultAbilityState = false;
};

}  // namespace project
