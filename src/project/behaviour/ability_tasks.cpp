// Conditions on a sprite's abilities and effects, and the actions that fire an ability. The ability is searched from
// the last of the fight's abilities to the first, and kept once found.
#include "fight_scene/ability/ability.h"
#include "fight_scene/ability/animator_binding.h"
#include "fight_scene/ability/fight_effect.h"
#include "project/behaviour/sprite_task.h"
#include "project/fight/sprite/sprite_alive.h"

namespace project::behaviour {
namespace {

/// The ability, or null with the status to answer: Running before the tree has its sprite, else Failure.
Ptr<Ability> RequireAbility(const display::TreeTask& task, SharedSprite& shared, Ref<Ability>& cache,
                            uint32_t abilityId, TaskStatus& otherwise) {
  const Ptr<SpriteAlive> sprite = shared.Require(task, otherwise);
  if (!sprite) return nullptr;
  otherwise = TaskStatus::Failure;
  return CachedAbility(cache, sprite, abilityId);
}

/// A condition on one ability of the sprite.
class AbilityCondition : public display::ConditionalTask {
  REFLECTED(AbilityCondition);

 public:
  uint32_t abilityId = 0;

 protected:
  virtual bool Holds(Ability& ability) = 0;
  TaskStatus OnTick() override {
    TaskStatus otherwise;
    const Ptr<Ability> ability = RequireAbility(*this, m_SharedSprite, m_Ability, abilityId, otherwise);
    return ability ? SuccessIf(Holds(*ability)) : otherwise;
  }

  SharedSprite m_SharedSprite;
  Ref<Ability> m_Ability;
};
DESCRIBE(AbilityCondition, "Project.Behaviour").Field(FIELD(abilityId), "要释放的技能编号");

class AssertAbilityCanFire : public AbilityCondition {
  REFLECTED(AssertAbilityCanFire);

  bool Holds(Ability& ability) override { return ability.CanFire(); }
};
DESCRIBE(AssertAbilityCanFire, "Project.Behaviour").With(display::TaskDescription{"判断玩家指定技能是否能释放。"});

class AssertAbilityFireState : public AbilityCondition {
  REFLECTED(AssertAbilityFireState);

  bool Holds(Ability& ability) override { return ability.FireState(); }
};
DESCRIBE(AssertAbilityFireState, "Project.Behaviour").With(display::TaskDescription{"判断玩家指定技能释放状态。"});

/// Whether an animator binding of the ability plays, that is, whether its skeletal animation is on.
class AssertAbilityAnimationFireStateForSkeletonAnimation : public AbilityCondition {
  REFLECTED(AssertAbilityAnimationFireStateForSkeletonAnimation);

  bool Holds(Ability& ability) override {
    const auto& effects = ability.Effects();
    for (auto each = effects.rbegin(); each != effects.rend(); ++each)
      if (Is<fight_scene::effect::FightEffectAnimatorBindingBase>(each->Get()) && (*each)->FireState()) return true;
    return false;
  }
};
DESCRIBE(AssertAbilityAnimationFireStateForSkeletonAnimation, "Project.Behaviour")
    .With(display::TaskDescription{"判断指定技能的骨骼动画是否正在播放。"});

/// A condition on one effect of one ability, kept from its first find to the end of the run.
class AbilityEffectCondition : public display::ConditionalTask {
  REFLECTED(AbilityEffectCondition);

 public:
  uint32_t abilityId = 0;
  uint32_t effectId = 0;

 protected:
  virtual bool Holds(FightEffect& effect) = 0;
  TaskStatus OnTick() override {
    TaskStatus otherwise;
    const Ptr<Ability> ability = RequireAbility(*this, m_SharedSprite, m_Ability, abilityId, otherwise);
    if (!ability) return otherwise;
    if (!m_Effect) {
      const auto& effects = ability->Effects();
      for (auto each = effects.rbegin(); each != effects.rend() && !m_Effect; ++each)
        if ((*each)->id == effectId) m_Effect = *each;
    }
    return m_Effect ? SuccessIf(Holds(*m_Effect)) : TaskStatus::Failure;
  }
  void OnEnd() override { m_Effect = nullptr; }

  SharedSprite m_SharedSprite;
  Ref<Ability> m_Ability;
  Ref<FightEffect> m_Effect;
};
DESCRIBE(AbilityEffectCondition, "Project.Behaviour")
    .Field(FIELD(abilityId), "指定的技能")
    .Field(FIELD(effectId), "指定的效果");

class AssertAbilityEffectFired : public AbilityEffectCondition {
  REFLECTED(AssertAbilityEffectFired);

  bool Holds(FightEffect& effect) override { return effect.FireState(); }
};
DESCRIBE(AssertAbilityEffectFired, "Project.Behaviour").With(display::TaskDescription{"判断玩家任意效果正在释放中。"});

class AssertAbilityEffectNotFired : public AbilityEffectCondition {
  REFLECTED(AssertAbilityEffectNotFired);

  bool Holds(FightEffect& effect) override { return !effect.FireState(); }
};
DESCRIBE(AssertAbilityEffectNotFired, "Project.Behaviour")
    .With(display::TaskDescription{"判断玩家指定技能效果都不在释放中。"});

/// An action that fires one ability of the sprite.
class FireAbilityAction : public display::ActionTask {
  REFLECTED(FireAbilityAction);

 public:
  uint32_t abilityId = 0;

 protected:
  Ptr<Ability> Find(TaskStatus& otherwise) {
    return RequireAbility(*this, m_SharedSprite, m_Ability, abilityId, otherwise);
  }

  SharedSprite m_SharedSprite;
  Ref<Ability> m_Ability;
};
DESCRIBE(FireAbilityAction, "Project.Behaviour").Field(FIELD(abilityId), "要释放的技能编号");

/// A fire that follows its ability over several ticks: each run takes its first step at the start, and `m_State`
/// says whether this run has fired yet. Without the ability a step fails.
class FollowedFire : public FireAbilityAction {
 protected:
  virtual TaskStatus Step(Ability& ability) = 0;

  void OnStart() override {
    m_State = false;
    Next();
  }
  TaskStatus OnTick() override { return Next(); }

  bool m_State = false;

 private:
  TaskStatus Next() {
    TaskStatus otherwise;
    const Ptr<Ability> ability = Find(otherwise);
    return ability ? Step(*ability) : TaskStatus::Failure;
  }
};

/// Fires the ability and succeeds once it has fired, without waiting for its end.
class SpriteFireAbility : public FollowedFire {
  REFLECTED(SpriteFireAbility);

  TaskStatus Step(Ability& ability) override {
    if (m_State) return ability.FireState() && ability.WaitingState() ? TaskStatus::Running : TaskStatus::Success;
    if (ability.FireState() && !ability.CanFire()) {
      m_State = true;
      return TaskStatus::Success;
    }
    const Ability::Status fired = ability.Fire(NowMilliseconds());
    if (fired == Ability::Status::Fail) return TaskStatus::Failure;
    m_State = true;
    return fired == Ability::Status::Waiting ? TaskStatus::Running : TaskStatus::Success;
  }
};
DESCRIBE(SpriteFireAbility, "Project.Behaviour").With(display::TaskDescription{"释放精灵指定的技能。"});

/// Fires the ability and runs until it has ended.
class SpriteFireAbilityForWaitOver : public FollowedFire {
  REFLECTED(SpriteFireAbilityForWaitOver);

  TaskStatus Step(Ability& ability) override {
    if (m_State) {
      if (ability.FireState() && (ability.WaitingState() || !ability.CanFire())) return TaskStatus::Running;
      ability.Over();
      return TaskStatus::Success;
    }
    if (!ability.FireState() || ability.CanFire()) {
      const Ability::Status fired = ability.Fire(NowMilliseconds());
      if (fired == Ability::Status::Fail) return TaskStatus::Failure;
      m_State = true;
      if (fired == Ability::Status::Waiting) return TaskStatus::Running;
    } else {
      m_State = true;
    }
    return ability.FireState() ? TaskStatus::Running : TaskStatus::Success;
  }
};
DESCRIBE(SpriteFireAbilityForWaitOver, "Project.Behaviour")
    .With(display::TaskDescription{"释放精灵指定的技能并等待技能释放结束。"});

/// Fires the ability when it can, and answers at once.
class SpriteFireAbilityNotWait : public FireAbilityAction {
  REFLECTED(SpriteFireAbilityNotWait);

  TaskStatus OnTick() override {
    TaskStatus otherwise;
    const Ptr<Ability> ability = Find(otherwise);
    if (!ability) return TaskStatus::Failure;
    if (!ability->FireState() && ability->CanFire() && ability->Fire(NowMilliseconds()) == Ability::Status::Fail)
      return TaskStatus::Failure;
    return TaskStatus::Success;
  }
};
DESCRIBE(SpriteFireAbilityNotWait, "Project.Behaviour")
    .With(display::TaskDescription{"释放精灵指定的技能[不需要等待技能释放成功]。"});

}  // namespace
}  // namespace project::behaviour
