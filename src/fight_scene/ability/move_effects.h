// Movers: effects that take an entity's body to a goal, and the facing rule that turns its sprite by mirroring.
#pragma once

#include <optional>

#include "engine/scene/scene_object.h"
#include "fight_scene/ability/fight_effect.h"
#include "fight_scene/common.h"

namespace display {
class PhysicsBody;
}  // namespace display

namespace fight_scene::effect {

/// Which way a sprite faces while its scale is positive.
enum class Direction : uint32_t { None = 0, Left = 1, Right = 2, Up = 4, Down = 8 };

/// Mirrors `object`'s scale so that it faces `point`: exactly +1 or -1 on each axis that has a default facing.
void FaceTowards(SceneObject& object, Vec3 point, Direction xDirection, Direction yDirection);

/// The first body in the fight's object or below it, or null with an error naming both.
Ptr<display::PhysicsBody> FindBody(const FightEffect& effect);

/// An effect that turns the entity's sprite to face a point. Its directions are Direction's values: which way the
/// sprite faces, on each axis, while its scale is positive.
class FightEffectFacing : public FightEffect {
  REFLECTED(FightEffectFacing);

 public:
  /// Pure, so that only a leaf can be made.
  ~FightEffectFacing() override = 0;

  uint32_t xDirection = 0;
  uint32_t yDirection = 0;

 protected:
  /// Mirrors the fight's object to face `point`; nothing while the effect is in no fight's object.
  void Face(Vec3 point);
};

/// Takes the entity to a goal; once over, it faces the goal. The caller sets the goal and AnchorOffset, fires the
/// ability and reads State.
class FightEffectMover : public FightEffectFacing {
 public:
  /// Whether it ended by reaching, or giving up on, its goal; false from each fire.
  bool State() const { return m_State; }
  /// From the entity's position to the point that must reach the goal.
  Vec3 AnchorOffset() const { return m_AnchorOffset; }
  void SetAnchorOffset(Vec3 offset) { m_AnchorOffset = offset; }

 protected:
  void SetState(bool state) { m_State = state; }
  /// Faces the goal, if it has one.
  virtual void FaceGoal() = 0;

 private:
  bool m_State = false;
  Vec3 m_AnchorOffset;
};

/// Takes the entity to a goal object.
class FightEffectMoveToTarget : public FightEffectMover {
  REFLECTED(FightEffectMoveToTarget);

 public:
  /// Pure, so that only a leaf can be made.
  ~FightEffectMoveToTarget() override = 0;

  virtual Ptr<SceneObject> Target() const { return m_Target.Get(); }
  virtual void SetTarget(Ptr<SceneObject> target) { m_Target = target; }
  bool Over() override;

 protected:
  void FaceGoal() override;

  Weak<SceneObject> m_Target;
};

/// Takes the entity to a goal position.
class FightEffectMoveToTargetPosition : public FightEffectMover {
  REFLECTED(FightEffectMoveToTargetPosition);

 public:
  virtual Vec3 TargetPosition() const = 0;
  virtual void SetTargetPosition(Vec3 position) = 0;
  bool Over() override;

 protected:
  void FaceGoal() override { Face(TargetPosition()); }
};

}  // namespace fight_scene::effect
