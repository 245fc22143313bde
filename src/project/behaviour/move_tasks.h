// Tasks that move a sprite through a move ability: they set its move effect's anchor offset and goal, fire the ability,
// keep it firing while it runs and end it when the goal is reached or the task ends.
#pragma once

#include "engine/scene/scene_object.h"
#include "fight_scene/ability/move_effects.h"
#include "project/behaviour/sprite_task.h"

namespace project::behaviour {

using fight_scene::effect::FightEffectMoveToTarget;
using fight_scene::effect::FightEffectMoveToTargetPosition;

/// The steps that every move task takes with its move ability.
struct MoveAbility {
  /// Takes the first effect of the ability of that class into `effect` when it is empty. Logs and answers false when
  /// the ability has none.
  static bool FindEffect(const Ability& ability, const TypeInfo& type, Ref<FightEffect>& effect);
  template <class T>
  static bool FindEffect(const Ability& ability, Ref<T>& effect) {
    Ref<FightEffect> found = effect;
    if (!FindEffect(ability, TypeOf<T>(), found)) return false;
    effect = Cast<T>(found);
    return true;
  }
  /// Fires the ability unless it fires already; false when it refused, which the task answers with Running, so as to
  /// try again on the next tick.
  static bool Fire(Ability& ability);
  /// Ends the ability's other move effects.
  static void EndOthers(const Ability& ability, Ptr<const FightEffect> kept);
  /// Faces the sprite by direction.x as +1 or -1 on x; the player is never turned this way.
  static void FaceBySign(SpriteBase& sprite, Vec3 direction);
  /// Faces the sprite by which side of its transform the point lies, keeping the size of its scale.
  static void FaceTowards(SpriteBase& sprite, Vec3 point);
};

/// Chases the tree's target sprite. Subclasses choose the anchor offset and when to give up.
class SpriteMoveToTarget : public display::ActionTask {
  REFLECTED(SpriteMoveToTarget);

 public:
  uint32_t moveAbilityId = 0;
  bool autoOverturn = true;
  bool allowInactive = false;

 protected:
  void OnStart() override;
  TaskStatus OnTick() override;
  void OnEnd() override;

  /// From the sprite to the point of it that must reach the target.
  virtual Vec3 CalcOffset() { return {}; }
  /// Whether the chase must stop now, with failure.
  virtual bool CheckStop() { return false; }

  SharedSprite m_SharedSprite;
  SharedTarget m_TargetSharedSprite;
  Ref<Ability> m_MoveAbility;
  Ref<FightEffectMoveToTarget> m_MoveEffect;

 private:
  TaskStatus Chase(Vec3 offset);
  void Face(Vec3 from, Vec3 to);
};

}  // namespace project::behaviour
