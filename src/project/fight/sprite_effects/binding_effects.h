// Animator bindings of the game that other code names: by move direction, and the animation moved to a target.
#pragma once

#include <optional>

#include "fight_scene/ability/animator_binding.h"
#include "project/common.h"

namespace display {
class Animator;
}  // namespace display

namespace project {

/// The sector mask (Left 1, Right 2, Up 4, Down 8) of a direction's angle from +x; diagonals include their borders.
uint32_t DirectionMaskOf(Vec3 direction);
/// The same for a signed angle in degrees, counter-clockwise from +x.
uint32_t DirectionMaskOfAngle(double degrees);

/// Plays its states with the common parameters and those of the sprite's move direction, which it follows while it
/// fires.
class FightEffectAnimatorBindingsByDirection : public fight_scene::effect::FightEffectAnimatorBindingBase {
  REFLECTED(FightEffectAnimatorBindingsByDirection);

 public:
  enum class Direction : uint32_t { Left = 1, Right = 2, Up = 4, Down = 8 };

  bool allInterruptBySelf = false;
  bool hideOnOver = false;
  std::vector<std::string> stateNames = {std::string()};
  std::vector<Parameter> parameters;
  std::vector<uint32_t> directions;
  std::vector<Parameter> directionParameters;

  bool Fire(int64_t nowTime) override;
  bool AllInterruptBySelf() const override { return allInterruptBySelf; }
  bool HideOnOver() const override { return hideOnOver; }
  std::span<const std::string> StateNames() const override { return stateNames; }
  std::span<const Parameter> Parameters() const override;
  /// The common parameters, then the one of the direction's sector; one that matches no sector keeps the last.
  void CalcDirection(Vec3 direction);

 protected:
  void Initialize() override;
  void Dispose() override;

 private:
  void OnMoveDirectionChange(Vec3 direction);

  /// Made at the first direction.
  std::vector<Parameter> m_Parameters;
  Subscription m_DirectionWatch;
};

/// Moves the animator of a sibling binding to a target position that a tree task hands it.
class FightEffectAnimationToTargetPosition : public fight_scene::effect::FightEffect {
  REFLECTED(FightEffectAnimationToTargetPosition);

 public:
  Vec3 RelativePosition;
  uint32_t effectId = 0;

  std::optional<Vec3> TargetPosition() const { return m_TargetPosition; }
  void SetTargetPosition(std::optional<Vec3> position) { m_TargetPosition = position; }
  bool Fire(int64_t nowTime) override;
  void SetAnimationPosition();

 protected:
  void Dispose() override;

 private:
  std::optional<Vec3> m_TargetPosition;
  Weak<display::Animator> m_Animation;
};

}  // namespace project
