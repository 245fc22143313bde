/*
 * Connects behaviour-tree tasks to the values they share through named tree variables, and finds
 * abilities and effects by linear search. A selecting task writes a target or position into a
 * variable, and other tasks read it from there. Writers change an existing variable in place and
 * make one only when the lookup finds none, because SharedObject keeps the variable itself and
 * would go on reading a replaced one. Reads accept a task without a tree, but writes need one.
 */
#include "project/behaviour/sprite_task.h"

#include "display/behaviour/behaviour_tree.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/fight.h"
#include "orvanta/time/time.h"
#include "project/fight/sprite/sprite_fight.h"

namespace project::behaviour {

Ptr<display::TreeObject> FindObjectVariable(const display::TreeTask& task, std::string_view name) {
  const Ptr<display::BehaviourTree> tree = task.Tree();
  return tree ? tree->GetVariable<display::TreeObject>(name) : nullptr;
}

Ptr<display::TreeObject> RequireObjectVariable(const display::TreeTask& task, std::string_view name) {
  if (Ptr<display::TreeObject> found = FindObjectVariable(task, name)) return found;
  Ref<display::TreeObject> made = Make<display::TreeObject>();
  task.Tree()->SetVariable(std::string(name), made);
  return made;
}

Ptr<SpriteAlive> FindSprite(const display::TreeTask& task) {
  const Ptr<display::TreeObject> variable = FindObjectVariable(task, kSpriteVariable);
  return variable ? variable->GetAs<SpriteAlive>() : nullptr;
}

void SetTargetPosition(const display::TreeTask& task, Vec3 position) {
  const Ptr<display::BehaviourTree> tree = task.Tree();
  Ptr<display::TreeVec3> variable = tree->GetVariable<display::TreeVec3>(kTargetPositionVariable);
  Ref<display::TreeVec3> held = variable ? Ref<display::TreeVec3>(variable) : Make<display::TreeVec3>();
  held->Set(position);
  tree->SetVariable(std::string(kTargetPositionVariable), held);
}

Ptr<Ability> FindAbility(Ptr<const SpriteAlive> sprite, uint32_t abilityId) {
  if (!sprite || !sprite->Fight()) return nullptr;
  for (const Ref<Ability>& each : sprite->Fight()->AbilityList())
    if (each->id == abilityId) return each;
  return nullptr;
}

// Differs from FindAbility only when ids repeat: for ids 5, 7, 5 and a search for 5, this returns
// the third entry and FindAbility the first.
Ptr<Ability> FindAbilityFromLast(Ptr<const SpriteAlive> sprite, uint32_t abilityId) {
  if (!sprite || !sprite->Fight()) return nullptr;
  const auto& abilities = sprite->Fight()->AbilityList();
  for (auto each = abilities.rbegin(); each != abilities.rend(); ++each)
    if ((*each)->id == abilityId) return *each;
  return nullptr;
}

Ptr<Ability> CachedAbility(Ref<Ability>& cache, Ptr<const SpriteAlive> sprite, uint32_t abilityId) {
  // A miss leaves the cache empty, so the next call searches again. A hit is returned from then on
  // without comparing sprite or id, so each cache must serve one sprite and one id.
  if (!cache) cache = FindAbilityFromLast(sprite, abilityId);
  return cache;
}

Ptr<FightEffect> FindEffectOf(Ptr<const Ability> ability, const TypeInfo& type) {
  if (!ability) return nullptr;
  for (const Ref<FightEffect>& each : ability->Effects())
    if (each->GetTypeInfo().IsA(type)) return each;
  return nullptr;
}

// Height is dropped before measuring: (0, 0, 0) and (3, 4, 10) are 5 apart.
float PlanarDistance(Vec3 a, Vec3 b) { return (a.XY() - b.XY()).Length(); }

Vec3 DirectionOf(Vec3 v) { return v.Normalized(); }

int64_t NowMilliseconds() { return orvanta::Time::NowMillisecond(); }

Ptr<display::TreeObject> SharedObject::Variable(const display::TreeTask& task) {
  // Only a found variable ends the search; while there is none, every call looks again.
  if (!m_Variable) Take(task);
  return m_Variable;
}

DESCRIBE(SpriteSelectTarget, "Project.Behaviour");

Ptr<display::TreeObject> SpriteSelectTarget::GetTarget() const { return RequireObjectVariable(*this, kTargetVariable); }

void SpriteSelectTarget::SetTarget(Ptr<SpriteBase> target) const {
  const Ptr<display::BehaviourTree> tree = Tree();
  Ptr<display::TreeObject> found = FindObjectVariable(*this, kTargetVariable);
  const Ref<display::TreeObject> variable = found ? Ref<display::TreeObject>(found) : Make<display::TreeObject>();
  const Ptr<display::TreeObject> self = FindObjectVariable(*this, kSpriteVariable);
  if (const Ptr<SpriteFight> selecting = self ? self->GetAs<SpriteFight>() : nullptr) {
    // The old target must be read before the variable is overwritten below. Removing before adding
    // also matters: when old and new are the same sprite, the reverse order would end with the
    // selecting sprite removed.
    if (const Ptr<SpriteFight> old = variable->GetAs<SpriteFight>()) old->RemoveAttacker(selecting);
    if (const Ptr<SpriteFight> now = As<SpriteFight>(target)) now->AddAttacker(selecting);
  }
  variable->Set(target);
  tree->SetVariable(std::string(kTargetVariable), variable);
}

DESCRIBE(AssertSpriteTarget, "Project.Behaviour");

Ptr<SpriteAlive> AssertSpriteTarget::GetTarget() const {
  const Ptr<display::TreeObject> variable = FindObjectVariable(*this, kTargetVariable);
  return variable ? variable->GetAs<SpriteAlive>() : nullptr;
}

void AssertSpriteTarget::SetTarget(Ptr<SpriteAlive> target) const {
  const Ptr<display::TreeObject> variable = RequireObjectVariable(*this, kTargetVariable);
  // Setting the value inside the existing variable lets tasks that already hold it see the new
  // target.
  variable->Set(target);
  Tree()->SetVariable(std::string(kTargetVariable), Ref<display::TreeObject>(variable));
}

DESCRIBE(SpriteSelectTargetPosition, "Project.Behaviour");

}  // namespace project::behaviour
