#include "project/behaviour/sprite_task.h"

#include "display/behaviour/behaviour_tree.h"
#include "fight_scene/container/ability.h"
#include "fight_scene/fight.h"
#include "orvanta/time/time.h"
#include "project/fight/sprite/sprite_fight.h"

namespace project::behaviour {

Ptr<engine::TreeObject> FindObjectVariable(const engine::TreeTask& task, std::string_view name) {
  const Ptr<engine::BehaviourTree> tree = task.Tree();
  return tree ? tree->GetVariable<engine::TreeObject>(name) : nullptr;
}

Ptr<engine::TreeObject> RequireObjectVariable(const engine::TreeTask& task, std::string_view name) {
  if (Ptr<engine::TreeObject> found = FindObjectVariable(task, name)) return found;
  Ref<engine::TreeObject> made = Make<engine::TreeObject>();
  task.Tree()->SetVariable(std::string(name), made);
  return made;
}

Ptr<SpriteAlive> FindSprite(const engine::TreeTask& task) {
  const Ptr<engine::TreeObject> variable = FindObjectVariable(task, kSpriteVariable);
  return variable ? variable->GetAs<SpriteAlive>() : nullptr;
}

void SetTargetPosition(const engine::TreeTask& task, Vec3 position) {
  const Ptr<engine::BehaviourTree> tree = task.Tree();
  Ptr<engine::TreeVec3> variable = tree->GetVariable<engine::TreeVec3>(kTargetPositionVariable);
  Ref<engine::TreeVec3> held = variable ? Ref<engine::TreeVec3>(variable) : Make<engine::TreeVec3>();
  held->Set(position);
  tree->SetVariable(std::string(kTargetPositionVariable), held);
}

Ptr<Ability> FindAbility(Ptr<const SpriteAlive> sprite, uint32_t abilityId) {
  if (!sprite || !sprite->Fight()) return nullptr;
  for (const Ref<Ability>& each : sprite->Fight()->AbilityList())
    if (each->id == abilityId) return each;
  return nullptr;
}

Ptr<Ability> FindAbilityFromLast(Ptr<const SpriteAlive> sprite, uint32_t abilityId) {
  if (!sprite || !sprite->Fight()) return nullptr;
  const auto& abilities = sprite->Fight()->AbilityList();
  for (auto each = abilities.rbegin(); each != abilities.rend(); ++each)
    if ((*each)->id == abilityId) return *each;
  return nullptr;
}

Ptr<Ability> CachedAbility(Ref<Ability>& cache, Ptr<const SpriteAlive> sprite, uint32_t abilityId) {
  if (!cache) cache = FindAbilityFromLast(sprite, abilityId);
  return cache;
}

Ptr<FightEffect> FindEffectOf(Ptr<const Ability> ability, const TypeInfo& type) {
  if (!ability) return nullptr;
  for (const Ref<FightEffect>& each : ability->Effects())
    if (each->GetTypeInfo().IsA(type)) return each;
  return nullptr;
}

float PlanarDistance(Vec3 a, Vec3 b) { return (a.XY() - b.XY()).Length(); }

Vec3 DirectionOf(Vec3 v) { return v.Normalized(); }

int64_t NowMilliseconds() { return orvanta::Time::NowMillisecond(); }

Ptr<engine::TreeObject> SharedObject::Variable(const engine::TreeTask& task) {
  if (!m_Variable) Take(task);
  return m_Variable;
}

DESCRIBE(SpriteSelectTarget, "Project.Behaviour");

Ptr<engine::TreeObject> SpriteSelectTarget::GetTarget() const { return RequireObjectVariable(*this, kTargetVariable); }

void SpriteSelectTarget::SetTarget(Ptr<SpriteBase> target) const {
  const Ptr<engine::BehaviourTree> tree = Tree();
  Ptr<engine::TreeObject> found = FindObjectVariable(*this, kTargetVariable);
  const Ref<engine::TreeObject> variable = found ? Ref<engine::TreeObject>(found) : Make<engine::TreeObject>();
  const Ptr<engine::TreeObject> self = FindObjectVariable(*this, kSpriteVariable);
  if (const Ptr<SpriteFight> selecting = self ? self->GetAs<SpriteFight>() : nullptr) {
    if (const Ptr<SpriteFight> old = variable->GetAs<SpriteFight>()) old->RemoveAttacker(selecting);
    if (const Ptr<SpriteFight> now = As<SpriteFight>(target)) now->AddAttacker(selecting);
  }
  variable->Set(target);
  tree->SetVariable(std::string(kTargetVariable), variable);
}

DESCRIBE(AssertSpriteTarget, "Project.Behaviour");

Ptr<SpriteAlive> AssertSpriteTarget::GetTarget() const {
  const Ptr<engine::TreeObject> variable = FindObjectVariable(*this, kTargetVariable);
  return variable ? variable->GetAs<SpriteAlive>() : nullptr;
}

void AssertSpriteTarget::SetTarget(Ptr<SpriteAlive> target) const {
  const Ptr<engine::TreeObject> variable = RequireObjectVariable(*this, kTargetVariable);
  variable->Set(target);
  Tree()->SetVariable(std::string(kTargetVariable), Ref<engine::TreeObject>(variable));
}

DESCRIBE(SpriteSelectTargetPosition, "Project.Behaviour");

}  // namespace project::behaviour
