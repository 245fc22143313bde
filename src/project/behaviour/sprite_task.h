// What the game's behaviour-tree tasks share: the sprite that a tree runs for, the target sprite and target position
// that the tasks hand each other through the tree's variables, and the lookup of an ability by id. See
// docs/game/sprite_tasks.md.
#pragma once

#include "display/behaviour/task.h"
#include "display/behaviour/tree_variable.h"
#include "project/common.h"

namespace fight_scene {
class Fight;
}  // namespace fight_scene
namespace fight_scene::container {
class Ability;
}  // namespace fight_scene::container
namespace fight_scene::effect {
class FightEffect;
}  // namespace fight_scene::effect

namespace project {
class SpriteAlive;
class SpriteBase;
}  // namespace project

namespace project::behaviour {

using display::TaskStatus;
using fight_scene::container::Ability;
using fight_scene::effect::FightEffect;

/// The tree variables through which the tasks talk.
inline constexpr std::string_view kSpriteVariable = "SpriteAlive";
inline constexpr std::string_view kTargetVariable = "AssertSpriteTarget";
inline constexpr std::string_view kTargetPositionVariable = "SpriteSelectTargetPosition";

/// The object variable of that name, or null when the tree has none or it holds another kind.
Ptr<display::TreeObject> FindObjectVariable(const display::TreeTask& task, std::string_view name);
/// The same, or a new empty one registered under the name in place of whatever was there.
Ptr<display::TreeObject> RequireObjectVariable(const display::TreeTask& task, std::string_view name);
/// The tree's "SpriteAlive" value, if it is a SpriteAlive; read anew each call.
Ptr<SpriteAlive> FindSprite(const display::TreeTask& task);
/// Writes the target position into the tree, making the vector variable when it is missing or of another kind.
void SetTargetPosition(const display::TreeTask& task, Vec3 position);

/// The first ability of the sprite's fight, in list order, with that id; null without sprite, fight or match.
Ptr<Ability> FindAbility(Ptr<const SpriteAlive> sprite, uint32_t abilityId);
/// The same, searched from the last ability to the first.
Ptr<Ability> FindAbilityFromLast(Ptr<const SpriteAlive> sprite, uint32_t abilityId);
/// The ability kept in `cache`, searched from the last to the first while the cache is empty.
Ptr<Ability> CachedAbility(Ref<Ability>& cache, Ptr<const SpriteAlive> sprite, uint32_t abilityId);
/// The first effect of the ability that is a T (or derives from it), in list order.
Ptr<FightEffect> FindEffectOf(Ptr<const Ability> ability, const TypeInfo& type);
template <class T>
Ptr<T> FindEffect(Ptr<const Ability> ability) {
  return As<T>(FindEffectOf(ability, TypeOf<T>()));
}

inline TaskStatus SuccessIf(bool condition) { return condition ? TaskStatus::Success : TaskStatus::Failure; }

/// Distance in x and y only, in 32-bit floats.
float PlanarDistance(Vec3 a, Vec3 b);
/// The unit vector, or the zero vector for one of length 1e-5 or less.
Vec3 DirectionOf(Vec3 v);
/// The server-corrected clock, in milliseconds; what abilities are fired with.
int64_t NowMilliseconds();

/// A task's hold on one of its tree's object variables: found on first use and kept while it is there; its value is
/// read anew on every use, so that whoever sets it later is seen.
class SharedObject {
 public:
  explicit SharedObject(std::string_view name) : m_Name(name) {}

  /// The variable, once the tree has one of that name and kind; null until then.
  Ptr<display::TreeObject> Variable(const display::TreeTask& task);
  /// Its value if it is a T.
  template <class T>
  Ptr<T> Get(const display::TreeTask& task) {
    const Ptr<display::TreeObject> variable = Variable(task);
    return variable ? variable->GetAs<T>() : nullptr;
  }
  /// Takes the variable if the tree has it now, without asking again later.
  void Take(const display::TreeTask& task) { m_Variable = FindObjectVariable(task, m_Name); }
  void Set(Ptr<display::TreeObject> variable) { m_Variable = variable; }
  bool Empty() const { return !m_Variable; }

 private:
  std::string_view m_Name;
  Ref<display::TreeObject> m_Variable;
};

/// "SpriteAlive", as tasks keep it.
struct SharedSprite : SharedObject {
  SharedSprite() : SharedObject(kSpriteVariable) {}

  /// The sprite if it is a T, or null with what a task answers then: Running while the tree has no such variable
  /// yet (the sprite publishes itself once its tree has started), Failure when it holds no T.
  template <class T = SpriteAlive>
  Ptr<T> Require(const display::TreeTask& task, TaskStatus& otherwise) {
    const Ptr<display::TreeObject> variable = Variable(task);
    otherwise = variable ? TaskStatus::Failure : TaskStatus::Running;
    return variable ? variable->GetAs<T>() : nullptr;
  }
};
/// "AssertSpriteTarget", as tasks keep it.
struct SharedTarget : SharedObject {
  SharedTarget() : SharedObject(kTargetVariable) {}
};

/// An action that picks the tree's target sprite. Picking one moves a fighting sprite among the attackers of its
/// targets, so that a target knows who is after it.
class SpriteSelectTarget : public display::ActionTask {
  REFLECTED(SpriteSelectTarget);

 public:
  /// The tree's target variable, made empty when there is none.
  Ptr<display::TreeObject> GetTarget() const;
  /// The target, or null; leaves the old target's attackers and joins the new one's, even when they are the same.
  void SetTarget(Ptr<SpriteBase> target) const;

 protected:
  TaskStatus OnTick() override = 0;
};

/// A condition that tests or picks the tree's target sprite; it leaves attackers alone.
class AssertSpriteTarget : public display::ConditionalTask {
  REFLECTED(AssertSpriteTarget);

 public:
  /// The target if it is a living sprite; never makes the variable.
  Ptr<SpriteAlive> GetTarget() const;
  void SetTarget(Ptr<SpriteAlive> target) const;

 protected:
  TaskStatus OnTick() override = 0;
};

/// An action that picks the tree's target position, in scene coordinates.
class SpriteSelectTargetPosition : public display::ActionTask {
  REFLECTED(SpriteSelectTargetPosition);

 public:
  void SetTarget(Vec3 position) const { SetTargetPosition(*this, position); }

 protected:
  TaskStatus OnTick() override = 0;
};

}  // namespace project::behaviour
