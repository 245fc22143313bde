// Actions that act on the tree's sprite without moving it: facing its target, and firing the tool the player holds.
#include "engine/scene/transform.h"
#include "fight/container/ability.h"
#include "fight/effect/move_effects.h"
#include "fight/fight.h"
#include "project/behaviour/sprite_task.h"
#include "project/fight/effect/binding_effects.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/table/workshop.schema.h"

namespace project::behaviour {
namespace {

using fight::effect::Direction;

/// The new scale on one axis: +1 when the target lies the way the art faces at +1, else -1; kept for None.
float FacingOn(Direction direction, float scale, float towards, Direction negative, Direction positive) {
  if (direction == Direction::None) return scale;
  if (direction == negative) return towards < 0 ? 1.f : -1.f;
  if (direction == positive) return towards > 0 ? 1.f : -1.f;
  return -1.f;
}

/// Turns the sprite towards its target by mirroring; the directions say which way its art faces at +1.
class SpriteFaceToTarget : public engine::ActionTask {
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
    if (!target || (!target->Active() && !allowInactive) || !self) return TaskStatus::Success;
    if (xDirection == Direction::None && yDirection == Direction::None) return TaskStatus::Success;
    const Vec3 to = target->Position() - self->Position();
    const Ptr<engine::Transform> transform = self->GetTransform();
    const Vec3 scale = transform->LocalScale();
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
class SpriteAnimationToTarget : public engine::ActionTask {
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
    if (!target || (!target->Active() && !allowInactive) || !m_Ability) return TaskStatus::Failure;
    if (!m_AnimationEffect) m_AnimationEffect = FindEffect<FightEffectAnimationToTargetPosition>(m_Ability);
    if (!m_AnimationEffect || !m_AnimationEffect->CanFire()) return TaskStatus::Failure;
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

// TODO(fight): PlayerDecorateInteraction needs the decorations' interaction components (SpriteDecorateInteraction).

/// Fires the ability of the tool that the player holds, and waits until it is done.
class SpriteFireAbilityForWaitOverForUtensil : public engine::ActionTask {
  REFLECTED(SpriteFireAbilityForWaitOverForUtensil);

  /// Chosen in the editor; the task does not read them.
  int64_t entityTid = 0;
  int64_t propertyTid = 0;

  void OnStart() override {
    m_State = false;
    const Ptr<SpritePlayer> player = FindSprite(*this) ? As<SpritePlayer>(FindSprite(*this)) : nullptr;
    if (!player || !player->Fight()) return;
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
      if (!m_Ability->FireState() || (!m_Ability->WaitingState() && m_Ability->CanFire())) {
        m_Ability->Over();
        return TaskStatus::Success;
      }
      return TaskStatus::Running;
    }
    if (!m_Ability->FireState() || m_Ability->CanFire()) {
      const Ability::Status fired = m_Ability->Fire(NowMilliseconds());
      if (fired == Ability::Status::Fail) return TaskStatus::Failure;
      m_State = true;
      if (fired == Ability::Status::Waiting) return TaskStatus::Running;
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
