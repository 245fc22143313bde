// Movers: effects that take an entity's body to a goal, and the facing rule that turns its sprite by mirroring.
#pragma once

#include <optional>

#include "fight_scene/effect/fight_effect.h"

namespace engine {
class PhysicsBody;
}

namespace fight::effect {

/// Which way a sprite faces while its scale is positive.
enum class Direction : uint32_t { None = 0, Left = 1, Right = 2, Up = 4, Down = 8 };

/// Mirrors `object`'s scale so that it faces `point`: exactly +1 or -1 on each axis that has a default facing.
void FaceTowards(SceneObject& object, Vec3 point, Direction xDirection, Direction yDirection);

/// The first body in the fight's object or below it, or null with an error naming both.
Ptr<engine::PhysicsBody> FindBody(const FightEffect& effect);

/// Takes the entity to a goal object. The caller sets Target and AnchorOffset, fires the ability and reads State.
class FightEffectMoveToTarget : public FightEffect {
  REFLECTED(FightEffectMoveToTarget);

 public:
  /// Pure, so that only a leaf can be made.
  ~FightEffectMoveToTarget() override = 0;

  uint32_t xDirection = 0;
  uint32_t yDirection = 0;

  /// Whether it ended by reaching, or giving up on, its goal; false from each fire.
  bool State() const { return m_State; }
  /// From the entity's position to the point that must reach the goal.
  Vec3 AnchorOffset() const { return m_AnchorOffset; }
  void SetAnchorOffset(Vec3 offset) { m_AnchorOffset = offset; }
  virtual Ptr<SceneObject> Target() const { return m_Target.Get(); }
  virtual void SetTarget(Ptr<SceneObject> target) { m_Target = target; }
  bool Over() override;

 protected:
  void ResetDirection();
  void SetState(bool state) { m_State = state; }

  Weak<SceneObject> m_Target;

 private:
  bool m_State = false;
  Vec3 m_AnchorOffset;
};

/// Takes the entity to a goal position.
class FightEffectMoveToTargetPosition : public FightEffect {
  REFLECTED(FightEffectMoveToTargetPosition);

 public:
  uint32_t xDirection = 0;
  uint32_t yDirection = 0;

  bool State() const { return m_State; }
  Vec3 AnchorOffset() const { return m_AnchorOffset; }
  void SetAnchorOffset(Vec3 offset) { m_AnchorOffset = offset; }
  virtual Vec3 TargetPosition() const = 0;
  virtual void SetTargetPosition(Vec3 position) = 0;
  bool Over() override;

 protected:
  void ResetDirection();
  void SetState(bool state) { m_State = state; }

 private:
  bool m_State = false;
  Vec3 m_AnchorOffset;
};

}  // namespace fight::effect
