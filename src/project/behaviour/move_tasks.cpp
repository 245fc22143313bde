#include "project/behaviour/move_tasks.h"

#include <optional>

#include "engine/behaviour/behaviour_tree.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fight/container/ability.h"
#include "fight/fight.h"
#include "project/fight/sprite/sprite_player.h"

namespace project::behaviour {

// The move-ability protocol

bool MoveAbility::FindEffect(const Ability& ability, const TypeInfo& type, Ref<FightEffect>& effect) {
  if (!effect) effect = FindEffectOf(&ability, type);
  if (effect) return true;
  Log::Error("技能[{0}]中没有移动到目标处效果！", ability.ToString());
  return false;
}

bool MoveAbility::Fire(Ability& ability) {
  if (ability.FireState()) return true;
  return ability.Fire(NowMilliseconds()) != Ability::Status::Fail;
}

void MoveAbility::EndOthers(const Ability& ability, Ptr<const FightEffect> kept) {
  for (const Ref<FightEffect>& each : std::vector<Ref<FightEffect>>(ability.Effects())) {
    if (Same(each, kept)) continue;
    if (Is<FightEffectMoveToTarget>(each.Get()) || Is<FightEffectMoveToTargetPosition>(each.Get())) each->Over();
  }
}

void MoveAbility::FaceBySign(SpriteBase& sprite, Vec3 direction) {
  if (Is<SpritePlayer>(&sprite)) return;
  const Ptr<engine::Transform> transform = sprite.GetTransform();
  Vec3 scale = transform->LocalScale();
  scale.x = direction.x * std::abs(scale.x) < 0 ? -1.f : 1.f;
  transform->SetLocalScale(scale);
}

void MoveAbility::FaceTowards(SpriteBase& sprite, Vec3 point) {
  if (Is<SpritePlayer>(&sprite)) return;
  const Ptr<engine::Transform> transform = sprite.GetTransform();
  Vec3 scale = transform->LocalScale();
  scale.x = point.x - transform->Position().x >= 0 ? std::abs(scale.x) : -std::abs(scale.x);
  transform->SetLocalScale(scale);
}

// Chasing the target

void SpriteMoveToTarget::OnStart() {
  const Ptr<SpriteAlive> self = m_SharedSprite.Get<SpriteAlive>(*this);
  const Ptr<SpriteAlive> target = m_TargetSharedSprite.Get<SpriteAlive>(*this);
  if (self && target && !m_MoveAbility) m_MoveAbility = FindAbility(self, moveAbilityId);
}

void SpriteMoveToTarget::Face(Vec3 from, Vec3 to) {
  if (!autoOverturn) return;
  if (const Ptr<SpriteAlive> self = m_SharedSprite.Get<SpriteAlive>(*this))
    MoveAbility::FaceBySign(*self, DirectionOf(to - from));
}

TaskStatus SpriteMoveToTarget::OnTick() {
  const Ptr<SpriteAlive> target = m_TargetSharedSprite.Get<SpriteAlive>(*this);
  const Ptr<SpriteAlive> self = m_SharedSprite.Get<SpriteAlive>(*this);
  if (!target || (!target->Active() && !allowInactive) || !m_MoveAbility || !self) return TaskStatus::Success;
  const Vec3 from = self->Position();
  const Vec3 to = target->Position();
  const Vec3 offset = CalcOffset();
  if (PlanarDistance(from + offset, to) <= 0.01f && m_MoveAbility->FireState()) {
    m_MoveAbility->Over();
    return TaskStatus::Success;
  }
  if (m_MoveEffect && m_MoveEffect->FireState()) {
    Face(from, to);
    m_MoveEffect->SetAnchorOffset(CalcOffset());
  } else {
    if (m_MoveEffect && m_MoveEffect->State()) {
      m_MoveAbility->Over();
      return TaskStatus::Success;
    }
    if (!MoveAbility::FindEffect(*m_MoveAbility, m_MoveEffect)) return TaskStatus::Success;
    m_MoveEffect->SetAnchorOffset(offset);
    m_MoveEffect->SetTarget(target->Owner());
    if (!MoveAbility::Fire(*m_MoveAbility)) return TaskStatus::Running;
    MoveAbility::EndOthers(*m_MoveAbility, m_MoveEffect);
    if (!m_MoveAbility->FireState()) return TaskStatus::Success;
    Face(from, to);
  }
  if (CheckStop()) {
    m_MoveAbility->Over();
    return TaskStatus::Failure;
  }
  return TaskStatus::Running;
}

void SpriteMoveToTarget::OnEnd() {
  m_MoveEffect = nullptr;
  if (m_MoveAbility) m_MoveAbility->Over();
}

DESCRIBE(SpriteMoveToTarget, "Project.Behaviour")
    .Field(FIELD(moveAbilityId), "移动技能")
    .Field(FIELD(autoOverturn), "自动翻转")
    .Field(FIELD(allowInactive), "允许选中死亡的精灵");

namespace {

/// Walks to the tree's target position, stopping with its anchor point (offset mirrored by the side it comes from)
/// on it.
class SpriteMoveToTargetPosition : public engine::ActionTask {
  REFLECTED(SpriteMoveToTargetPosition);

  uint32_t moveAbilityId = 0;
  Vec2 offset;

  void OnStart() override {
    const Ptr<SpriteAlive> self = m_SharedSprite.Get<SpriteAlive>(*this);
    if (self && !m_MoveAbility) m_MoveAbility = FindAbility(self, moveAbilityId);
    if (!m_TargetSharedPosition)
      m_TargetSharedPosition = Tree()->GetVariable<engine::TreeVec3>(kTargetPositionVariable);
  }

  TaskStatus OnTick() override {
    const Ptr<SpriteAlive> self = m_SharedSprite.Get<SpriteAlive>(*this);
    if (!m_TargetSharedPosition || !m_MoveAbility || !self) return TaskStatus::Success;
    const Vec3 goal = m_TargetSharedPosition->Get();
    const Vec3 from = self->Position();
    const Vec3 anchor{goal.x - from.x > 0 ? -offset.x : offset.x, -offset.y, 0};
    if (PlanarDistance(from + anchor, goal) <= 0.01f && m_MoveAbility->FireState()) {
      m_MoveAbility->Over();
      MoveAbility::FaceTowards(*self, goal);
      return TaskStatus::Success;
    }
    if (m_MoveEffect) {
      if (m_MoveEffect->FireState()) return TaskStatus::Running;
      if (m_MoveEffect->State()) {
        m_MoveAbility->Over();
        MoveAbility::FaceTowards(*self, goal);
        return TaskStatus::Success;
      }
    }
    if (!MoveAbility::FindEffect(*m_MoveAbility, m_MoveEffect)) return TaskStatus::Success;
    MoveAbility::FaceTowards(*self, goal);
    m_MoveEffect->SetAnchorOffset(anchor);
    m_MoveEffect->SetTargetPosition(goal);
    m_MoveEffect->OverEvent.AddUnique(this, &Self::OnOver);
    if (!MoveAbility::Fire(*m_MoveAbility)) return TaskStatus::Running;
    MoveAbility::EndOthers(*m_MoveAbility, m_MoveEffect);
    return m_MoveAbility->FireState() ? TaskStatus::Running : TaskStatus::Success;
  }

  /// The effect ended on its own: the next tick finds it again and, unless the sprite has arrived, fires once more.
  void OnOver(Ptr<FightEffect> effect) {
    effect->OverEvent.Remove(this, &Self::OnOver);
    m_MoveEffect = nullptr;
  }

  void OnEnd() override {
    if (m_MoveEffect) {
      m_MoveEffect->OverEvent.Remove(this, &Self::OnOver);
      if (m_MoveAbility) m_MoveAbility->Over();
    }
    m_MoveEffect = nullptr;
  }

  SharedSprite m_SharedSprite;
  Ref<engine::TreeVec3> m_TargetSharedPosition;
  Ref<Ability> m_MoveAbility;
  Ref<FightEffectMoveToTargetPosition> m_MoveEffect;
};
DESCRIBE(SpriteMoveToTargetPosition, "Project.Behaviour")
    .Field(FIELD(moveAbilityId), "移动技能")
    .Field(FIELD(offset), "目标点偏移");

/// Flees from the sprite's last attacker along the line from it through the sprite, to the safe distance.
class SpriteMoveByLineForEscape : public engine::ActionTask {
  REFLECTED(SpriteMoveByLineForEscape);

  uint32_t moveAbilityId = 0;
  float safeDistance = 1;

  void OnStart() override {
    if (m_MoveAbility) return;
    m_SharedSprite.Set(FindObjectVariable(*this, kSpriteVariable));
    if (const Ptr<SpriteAlive> self = m_SharedSprite.Get<SpriteAlive>(*this))
      m_MoveAbility = FindAbility(self, moveAbilityId);
  }

  /// Whether a flight point was chosen: an attacker closer than the safe distance sets one.
  bool SelectPosition() {
    const Ptr<SpriteAlive> self = m_SharedSprite.Get<SpriteAlive>(*this);
    const Ptr<fight::Fight> attacker = self && self->Fight() ? self->Fight()->Attacker() : nullptr;
    const Ptr<SpriteBase> enemy = attacker ? As<SpriteBase>(attacker->CustomData()) : nullptr;
    if (!enemy) return false;
    const Vec3 from = enemy->Position();
    const Vec3 at = self->Position();
    if (PlanarDistance(at, from) >= safeDistance) return false;
    Vec3 away = at - from;
    if (away.XY().Length() < 0.01f) away.x = away.x < 0 ? -0.01f : 0.01f;
    m_TargetPosition = from + DirectionOf(away) * safeDistance;
    return true;
  }

  TaskStatus OnTick() override {
    if (!m_MoveAbility) return TaskStatus::Success;
    if (!SelectPosition() || !m_TargetPosition) {
      m_MoveAbility->Over();
      m_MoveEffect = nullptr;
      return TaskStatus::Success;
    }
    if (!m_MoveEffect || !m_MoveEffect->FireState()) {
      if (!MoveAbility::FindEffect(*m_MoveAbility, m_MoveEffect)) return TaskStatus::Success;
      if (!m_MoveEffect->FireState() && m_MoveAbility->FireState()) m_MoveAbility->Over();
      // The goal is set before the fire as well: a mover fires only once it has one.
      m_MoveEffect->SetAnchorOffset({});
      m_MoveEffect->SetTargetPosition(*m_TargetPosition);
      if (!MoveAbility::Fire(*m_MoveAbility)) return TaskStatus::Running;
      MoveAbility::EndOthers(*m_MoveAbility, m_MoveEffect);
      if (!m_MoveAbility->FireState()) return TaskStatus::Success;
    }
    if (const Ptr<SpriteAlive> self = m_SharedSprite.Get<SpriteAlive>(*this))
      MoveAbility::FaceTowards(*self, *m_TargetPosition);
    m_MoveEffect->SetAnchorOffset({});
    m_MoveEffect->SetTargetPosition(*m_TargetPosition);
    return TaskStatus::Running;
  }

  void OnEnd() override {
    if (m_MoveAbility) m_MoveAbility->Over();
    m_MoveEffect = nullptr;
  }

  SharedSprite m_SharedSprite;
  Ref<Ability> m_MoveAbility;
  Ref<FightEffectMoveToTargetPosition> m_MoveEffect;
  std::optional<Vec3> m_TargetPosition;
};
DESCRIBE(SpriteMoveByLineForEscape, "Project.Behaviour")
    .Field(FIELD(moveAbilityId), "移动技能")
    .Field(FIELD(safeDistance), "安全距离（超过此距离就不再逃跑了）");

}  // namespace
}  // namespace project::behaviour
