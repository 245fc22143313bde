// Actions that act on the tree's sprite without moving it: facing its target, and firing the tool the player holds.
#include "engine/scene/transform.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/ability/move_effects.h"
#include "fight_scene/fight.h"
#include "project/behaviour/sprite_task.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/fight/sprite_effects/binding_effects.h"
#include "project/fight/sprite_interaction/sprite_decorate_interaction.h"
#include "rules/table/workshop.schema.h"

namespace project::behaviour {
namespace {

using fight_scene::effect::Direction;

/// The new scale on one axis: +1 when the target lies the way the art faces at +1, else -1; kept for None.
float FacingOn(Direction direction, float scale, float towards, Direction negative, Direction positive) {
  if (direction == Direction::None) return scale;
  // For art that faces Left at +1, a target at -3 gives 1 and one at 3 gives -1. An offset of
  // exactly 0 does not count as lying that way, so it gives -1 here and in the next case too.
  if (direction == negative) return towards < 0 ? 1.f : -1.f;
  if (direction == positive) return towards > 0 ? 1.f : -1.f;
  return -1.f;
}

/// Turns the sprite towards its target by mirroring; the directions say which way its art faces at +1.
class SpriteFaceToTarget : public display::ActionTask {
  REFLECTED(SpriteFaceToTarget);

  Direction xDirection = Direction::None;
  Direction yDirection = Direction::None;
  bool allowInactive = false;

  void OnStart() override {
    if (m_SharedSprite.Get<SpriteFight>(*this) && m_TargetSharedSprite.Empty()) m_TargetSharedSprite.Take(*this);
  }
  TaskStatus OnTick() override {
    const Ptr<SpriteFight> target =
        m_TargetSharedSprite.Empty() ? nullptr : m_TargetSharedSprite.Get<SpriteFight>(*this);
    const Ptr<SpriteFight> self = m_SharedSprite.Get<SpriteFight>(*this);
    // Having nothing to turn to counts as Success, so a missing or inactive target does not make
    // this task fail; `allowInactive` lets it turn to an inactive one.
    if (!target || (!target->Active() && !allowInactive) || !self) return TaskStatus::Success;
    if (xDirection == Direction::None && yDirection == Direction::None) return TaskStatus::Success;
    // Points from the sprite to the target, and only its signs matter below: a sprite at x 5 and a
    // target at x 2 give -3, so art that faces Right gets an x scale of -1.
    const Vec3 to = target->Position() - self->Position();
    const Ptr<engine::Transform> transform = self->GetTransform();
    const Vec3 scale = transform->LocalScale();
    // The result replaces the scale instead of flipping its sign: on an axis with a direction, a
    // scale of 2 becomes 1 or -1. An axis set to None keeps its scale, and so does z.
    transform->SetLocalScale({FacingOn(xDirection, scale.x, to.x, Direction::Left, Direction::Right),
                              FacingOn(yDirection, scale.y, to.y, Direction::Down, Direction::Up), scale.z});
    return TaskStatus::Success;
  }

  SharedSprite m_SharedSprite;
  SharedTarget m_TargetSharedSprite;
};
DESCRIBE(SpriteFaceToTarget, "Project.Behaviour")
    .Field(FIELD(xDirection), "X轴默认朝向")
    .Field(FIELD(yDirection), "Y轴默认朝向")
    .Field(FIELD(allowInactive), "允许选中死亡的精灵");

/// Points an animation effect of an ability at the target; whoever fires the ability moves the animation there.
class SpriteAnimationToTarget : public display::ActionTask {
  REFLECTED(SpriteAnimationToTarget);

  uint32_t abilityId = 0;
  bool allowInactive = false;

  void OnStart() override {
    const Ptr<SpriteAlive> self = m_SharedSprite.Get<SpriteAlive>(*this);
    if (!self) return;
    if (m_TargetSharedSprite.Empty()) m_TargetSharedSprite.Take(*this);
    if (m_TargetSharedSprite.Empty() || !m_TargetSharedSprite.Get<SpriteAlive>(*this)) return;
    if (const Ptr<Ability> found = FindAbility(self, abilityId)) m_Ability = found;
  }
  TaskStatus OnTick() override {
    const Ptr<SpriteAlive> target =
        m_TargetSharedSprite.Empty() ? nullptr : m_TargetSharedSprite.Get<SpriteAlive>(*this);
    // Unlike the turning task above, this one fails without a usable target, since there is no
    // position to hand over.
    if (!target || (!target->Active() && !allowInactive) || !m_Ability) return TaskStatus::Failure;
    if (!m_AnimationEffect) m_AnimationEffect = FindEffect<FightEffectAnimationToTargetPosition>(m_Ability);
    if (!m_AnimationEffect || !m_AnimationEffect->CanFire()) return TaskStatus::Failure;
    // Hands over where the target stands at this tick; the task then ends, so a target that moves
    // on is followed only when the task runs again.
    m_AnimationEffect->SetTargetPosition(target->Position());
    return TaskStatus::Success;
  }
  void OnEnd() override { m_AnimationEffect = nullptr; }

  SharedSprite m_SharedSprite;
  SharedTarget m_TargetSharedSprite;
  Ref<Ability> m_Ability;
  Ref<FightEffectAnimationToTargetPosition> m_AnimationEffect;
};
DESCRIBE(SpriteAnimationToTarget, "Project.Behaviour")
    .Field(FIELD(abilityId), "动画效果技能")
    .Field(FIELD(allowInactive), "允许选中死亡的精灵");

/// Toggles the player's pose on the target decoration: a pose that has lasted `minStopTime` ends, one that ended as
/// long ago starts again; ticks in between do nothing.
class PlayerDecorateInteraction : public display::ActionTask {
  REFLECTED(PlayerDecorateInteraction);

  uint32_t handSwingAbilityId = 0;
  uint32_t sitDownStretchAbilityId = 0;
  uint32_t sitDownDropAbilityId = 0;
  uint32_t lieDownAbilityId = 0;
  uint32_t minStopTime = 500;
  Ref<display::TreeBool> markInteraction;

  void OnStart() override {
    if (m_HandSwingAbility || m_SitDownStretchAbility || m_SitDownDropAbility || m_LieDownAbility) return;
    const Ptr<SpriteAlive> self = FindSprite(*this);
    if (!self || !self->Fight()) return;
    for (const Ref<Ability>& each : self->Fight()->AbilityList()) {
      // The four ids need to differ: an ability goes to the first field whose id it matches, so a
      // pose that shares its id with an earlier one in this chain stays without an ability.
      if (each->id == handSwingAbilityId)
        m_HandSwingAbility = each;
      else if (each->id == sitDownStretchAbilityId)
        m_SitDownStretchAbility = each;
      else if (each->id == sitDownDropAbilityId)
        m_SitDownDropAbility = each;
      else if (each->id == lieDownAbilityId)
        m_LieDownAbility = each;
    }
  }

  // Picks the ability by the kind of decoration. Hand swinging is the fallback, also for a sitting
  // mode other than Stretch and Drop. The result is null when the start did not find that ability.
  Ref<Ability> Choose(const SpriteDecorateInteraction& interaction) const {
    if (const auto* sit = dynamic_cast<const SpriteDecorateInteractionSitDown*>(&interaction)) {
      if (sit->mode == SpriteDecorateInteractionSitDown::Mode::Stretch) return m_SitDownStretchAbility;
      if (sit->mode == SpriteDecorateInteractionSitDown::Mode::Drop) return m_SitDownDropAbility;
      return m_HandSwingAbility;
    }
    if (Is<SpriteDecorateInteractionLieDown>(&interaction)) return m_LieDownAbility;
    return m_HandSwingAbility;
  }

  TaskStatus OnTick() override {
    const Ptr<SpriteAlive> decoration = m_TargetSharedSprite.Get<SpriteAlive>(*this);
    const Ptr<SpriteDecorateInteraction> interaction =
        decoration ? decoration->FindComponent<SpriteDecorateInteraction>() : nullptr;
    if (!interaction) return TaskStatus::Failure;
    const Ref<Ability> ability = Choose(*interaction);
    if (!ability) return TaskStatus::Failure;
    // A change of pose ends the earlier one first. This has to come before the fields below are
    // overwritten, because the end handler works on the decoration stored with the earlier pose.
    if (m_LastAbility && !Same(m_LastAbility, ability)) m_LastAbility->Over();
    const int64_t now = NowMilliseconds();
    if (ability->FireState()) {
      // With a `minStopTime` of 500 and a pose fired at 1000, a tick at 1400 changes nothing and
      // one at 1500 ends it. Both answer Success, as the task does not wait for the pose.
      if (now - ability->FireTime() >= minStopTime) ability->Over();
      return TaskStatus::Success;
    }
    // The same span counts from the end: a pose that was over at 1500 can start again from 2000
    // on, if the ability can fire by then.
    if (now - ability->OverTime() < minStopTime || !ability->CanFire()) return TaskStatus::Success;
    interaction->Trigger();
    if (ability->Fire(NowMilliseconds()) == Ability::Status::Fail) return TaskStatus::Failure;
    // Reached only when the fire did not fail, so a refused ability neither raises the flag nor
    // replaces the remembered pose.
    if (markInteraction) markInteraction->Set(true);
    m_LastAbility = ability;
    // The end is heard through the event and not read from the ticks, so the flag can be cleared
    // and the decoration stopped while this task is not running.
    m_Over = ability->OverEvent.Subscribe(this, &Self::OnAbilityOver);
    m_SpriteDecorateInteraction = interaction;
    return TaskStatus::Success;
  }

  void OnAbilityOver(Ptr<Ability> ability) {
    if (m_LastAbility) m_Over = {};
    if (const Ptr<SpriteDecorateInteraction> interaction = m_SpriteDecorateInteraction) {
      if (markInteraction) markInteraction->Set(false);
      interaction->Stop();
    }
  }

  SharedTarget m_TargetSharedSprite;
  Ref<Ability> m_HandSwingAbility;
  Ref<Ability> m_SitDownStretchAbility;
  Ref<Ability> m_SitDownDropAbility;
  Ref<Ability> m_LieDownAbility;
  Ref<Ability> m_LastAbility;
  // Weak, so a remembered pose does not keep its decoration's component alive; the end handler
  // checks that it still exists before using it.
  Weak<SpriteDecorateInteraction> m_SpriteDecorateInteraction;
  Subscription m_Over;
};
DESCRIBE(PlayerDecorateInteraction, "Project.Behaviour")
    .Field(FIELD(handSwingAbilityId), "手摆动技能编号")
    .Field(FIELD(sitDownStretchAbilityId), "坐下伸腿技能编号")
    .Field(FIELD(sitDownDropAbilityId), "坐下垂腿技能编号")
    .Field(FIELD(lieDownAbilityId), "躺下技能编号")
    .Field(FIELD(minStopTime), "最小退出交互时长")
    .Field(FIELD(markInteraction), "标记交互中状态");

/// Fires the ability of the tool that the player holds, and waits until it is done.
class SpriteFireAbilityForWaitOverForUtensil : public display::ActionTask {
  REFLECTED(SpriteFireAbilityForWaitOverForUtensil);

  /// Chosen in the editor; the task does not read them.
  int64_t entityTid = 0;
  int64_t propertyTid = 0;

  void OnStart() override {
    m_State = false;
    const Ptr<SpritePlayer> player = FindSprite(*this) ? As<SpritePlayer>(FindSprite(*this)) : nullptr;
    if (!player || !player->Fight()) return;
    // No tool in hand is looked up as number 0, and a number without a table row gives ability 0.
    const int64_t utensil = player->Resource ? player->Resource->Tid() : 0;
    const auto row = UtensilTable::Get(utensil);
    const int64_t abilityId = row ? row->ability : 0;
    for (const Ref<Ability>& each : player->Fight()->AbilityList()) {
      if (each->id != abilityId) continue;
      m_Ability = each;
      break;
    }
  }
  TaskStatus OnTick() override {
    if (!m_Ability) return TaskStatus::Failure;
    if (m_State) {
      // Done when the ability has stopped firing, or when it no longer waits and could fire again.
      // One that is firing and still waits, or cannot fire again yet, keeps the task Running.
      if (!m_Ability->FireState() || (!m_Ability->WaitingState() && m_Ability->CanFire())) {
        m_Ability->Over();
        return TaskStatus::Success;
      }
      return TaskStatus::Running;
    }
    // Fires when the ability is idle or ready to fire again. If it is already firing and not
    // ready, the task does not fire a second time but adopts the fire under way and waits for
    // that.
    if (!m_Ability->FireState() || m_Ability->CanFire()) {
      const Ability::Status fired = m_Ability->Fire(NowMilliseconds());
      if (fired == Ability::Status::Fail) return TaskStatus::Failure;
      m_State = true;
      if (fired == Ability::Status::Waiting) return TaskStatus::Running;
      // An ability that is already over right after Fire succeeds in this same tick, without a
      // round through the waiting branch.
      return m_Ability->FireState() ? TaskStatus::Running : TaskStatus::Success;
    }
    m_State = true;
    return TaskStatus::Running;
  }

  Ref<Ability> m_Ability;
  bool m_State = false;
};
DESCRIBE(SpriteFireAbilityForWaitOverForUtensil, "Project.Behaviour")
    .Field(FIELD(entityTid), "目标对象编号")
    .Field(FIELD(propertyTid), "动态属性编号");

}  // namespace
}  // namespace project::behaviour
