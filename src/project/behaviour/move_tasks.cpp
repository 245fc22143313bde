/*
 * Moves sprites for the behaviour tree by firing a move ability whose effect carries the sprite to
 * a goal. The helpers at the top find that effect, fire the ability, end its other move effects
 * and turn the sprite. The tasks look up the ability once and keep it between runs, while the
 * effect is dropped at the end of a run and found again. A tick gives the effect its anchor offset
 * and goal before the fire, then watches whether it is still firing. A missing target, sprite or
 * ability ends a task with Success, not Failure.
 */
#include "project/behaviour/move_tasks.h"

#include <optional>

#include "display/behaviour/behaviour_tree.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/ability/animator_binding.h"
#include "fight_scene/fight.h"
#include "project/fight/sprite/sprite_fight.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/fight/sprite_components/sprite_markers.h"

namespace project::behaviour {

// The move-ability protocol

bool MoveAbility::FindEffect(const Ability& ability, const TypeInfo& type, Ref<FightEffect>& effect) {
  // The caller's reference serves as a cache: the ability is searched only while it is empty, and
  // what is found stays in it for later ticks.
  if (!effect) effect = FindEffectOf(&ability, type);
  if (effect) return true;
  Log::Error("技能[{0}]中没有移动到目标处效果！", ability.ToString());
  return false;
}

bool MoveAbility::Fire(Ability& ability) {
  // An ability that is already firing counts as fired and is not started again. A caller that
  // needs a fresh start has to end it first.
  if (ability.FireState()) return true;
  // Each status but Fail counts as fired, which does not promise that the ability is still
  // running. That is why callers look at FireState() again afterwards.
  return ability.Fire(NowMilliseconds()) != Ability::Status::Fail;
}

void MoveAbility::EndOthers(const Ability& ability, Ptr<const FightEffect> kept) {
  // The loop runs over a copy, so that it holds even if ending an effect changes the ability's own
  // list.
  for (const Ref<FightEffect>& each : std::vector<Ref<FightEffect>>(ability.Effects())) {
    if (Same(each, kept)) continue;
    // Only the two kinds of move effect are ended, so that none competes with the kept one. Other
    // effects of the ability go on.
    if (Is<FightEffectMoveToTarget>(each.Get()) || Is<FightEffectMoveToTargetPosition>(each.Get())) each->Over();
  }
}

void MoveAbility::FaceBySign(SpriteBase& sprite, Vec3 direction) {
  if (Is<SpritePlayer>(&sprite)) return;
  const Ptr<engine::Transform> transform = sprite.GetTransform();
  Vec3 scale = transform->LocalScale();
  // Only the sign of direction.x matters, and zero faces right. The size of the x scale is not
  // kept: scale 2 with direction -0.5 becomes -1.
  scale.x = direction.x * std::abs(scale.x) < 0 ? -1.f : 1.f;
  transform->SetLocalScale(scale);
}

void MoveAbility::FaceTowards(SpriteBase& sprite, Vec3 point) {
  if (Is<SpritePlayer>(&sprite)) return;
  const Ptr<engine::Transform> transform = sprite.GetTransform();
  Vec3 scale = transform->LocalScale();
  // Unlike FaceBySign this keeps the size of the x scale. With scale -2 and the sprite at x = 5, a
  // point at 7 gives 2 and a point at 3 gives -2; a point straight above faces right.
  scale.x = point.x - transform->Position().x >= 0 ? std::abs(scale.x) : -std::abs(scale.x);
  transform->SetLocalScale(scale);
}

// Chasing the target

void SpriteMoveToTarget::OnStart() {
  const Ptr<SpriteAlive> self = m_SharedSprite.Get<SpriteAlive>(*this);
  const Ptr<SpriteAlive> target = m_TargetSharedSprite.Get<SpriteAlive>(*this);
  // The ability is looked up only when both sprites are there. If it stays null, the tick ends the
  // task with Success.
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
  // Arrival counts only while the ability fires. At x = 1 with offset 0.5 and the target at 1.505,
  // the remaining 0.005 is within 0.01 and the move ends.
  if (PlanarDistance(from + offset, to) <= 0.01f && m_MoveAbility->FireState()) {
    m_MoveAbility->Over();
    return TaskStatus::Success;
  }
  if (m_MoveEffect && m_MoveEffect->FireState()) {
    Face(from, to);
    // The offset is asked for again after Face instead of reusing the value taken before the turn.
    // It is set on each tick, so the effect follows a change.
    m_MoveEffect->SetAnchorOffset(CalcOffset());
  } else {
    // An effect held from an earlier tick that no longer fires but has its State() set ends the
    // task; without this check it would be fired again.
    if (m_MoveEffect && m_MoveEffect->State()) {
      m_MoveAbility->Over();
      return TaskStatus::Success;
    }
    if (!MoveAbility::FindEffect(*m_MoveAbility, m_MoveEffect)) return TaskStatus::Success;
    m_MoveEffect->SetAnchorOffset(offset);
    m_MoveEffect->SetTarget(target->Owner());
    // A refused fire is not the end: the task stays Running and keeps the effect, so that a later
    // tick can try again.
    if (!MoveAbility::Fire(*m_MoveAbility)) return TaskStatus::Running;
    MoveAbility::EndOthers(*m_MoveAbility, m_MoveEffect);
    // The ability can be over as soon as it was fired. There is nothing left to wait for then, and
    // the sprite is not turned.
    if (!m_MoveAbility->FireState()) return TaskStatus::Success;
    Face(from, to);
  }
  // Asked only once a move is under way, on the tick that fired it as well. This is the one way
  // the chase ends in Failure.
  if (CheckStop()) {
    m_MoveAbility->Over();
    return TaskStatus::Failure;
  }
  return TaskStatus::Running;
}

void SpriteMoveToTarget::OnEnd() {
  m_MoveEffect = nullptr;
  // Only the effect is forgotten. The ability is ended but its reference stays, so the next run
  // needs no new lookup.
  if (m_MoveAbility) m_MoveAbility->Over();
}

DESCRIBE(SpriteMoveToTarget, "Project.Behaviour")
    .Field(FIELD(moveAbilityId), "移动技能")
    .Field(FIELD(autoOverturn), "自动翻转")
    .Field(FIELD(allowInactive), "允许选中死亡的精灵");

namespace {

/// Walks to the tree's target position, stopping with its anchor point (offset mirrored by the side it comes from)
/// on it.
class SpriteMoveToTargetPosition : public display::ActionTask {
  REFLECTED(SpriteMoveToTargetPosition);

  uint32_t moveAbilityId = 0;
  Vec2 offset;

  void OnStart() override {
    const Ptr<SpriteAlive> self = m_SharedSprite.Get<SpriteAlive>(*this);
    if (self && !m_MoveAbility) m_MoveAbility = FindAbility(self, moveAbilityId);
    if (!m_TargetSharedPosition)
      m_TargetSharedPosition = Tree()->GetVariable<display::TreeVec3>(kTargetPositionVariable);
  }

  TaskStatus OnTick() override {
    const Ptr<SpriteAlive> self = m_SharedSprite.Get<SpriteAlive>(*this);
    if (!m_TargetSharedPosition || !m_MoveAbility || !self) return TaskStatus::Success;
    const Vec3 goal = m_TargetSharedPosition->Get();
    const Vec3 from = self->Position();
    // With offset (0.5, 0.2), a goal to the right gives the anchor (-0.5, -0.2), and one to the
    // left or straight above gives (0.5, -0.2). The y part is negated on both sides.
    const Vec3 anchor{goal.x - from.x > 0 ? -offset.x : offset.x, -offset.y, 0};
    if (PlanarDistance(from + anchor, goal) <= 0.01f && m_MoveAbility->FireState()) {
      m_MoveAbility->Over();
      MoveAbility::FaceTowards(*self, goal);
      return TaskStatus::Success;
    }
    if (m_MoveEffect) {
      // While the effect fires, the tick changes nothing: anchor and goal are handed over only at
      // the fire.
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
    // Subscribed before the fire, so that an end during the fire is heard too. After a refused
    // fire the next tick can come here with the same effect, and AddUnique keeps it from being
    // subscribed twice.
    m_MoveEffect->OverEvent.AddUnique(this, &Self::OnOver);
    if (!MoveAbility::Fire(*m_MoveAbility)) return TaskStatus::Running;
    MoveAbility::EndOthers(*m_MoveAbility, m_MoveEffect);
    return m_MoveAbility->FireState() ? TaskStatus::Running : TaskStatus::Success;
  }

  /// The effect ended on its own: the next tick finds it again and, unless the sprite has arrived, fires once more.
  void OnOver(Ptr<FightEffect> effect) {
    // The handler takes itself off, since the effect is about to be forgotten and OnEnd could no
    // longer unsubscribe from it. Firing again subscribes anew.
    effect->OverEvent.Remove(this, &Self::OnOver);
    m_MoveEffect = nullptr;
  }

  void OnEnd() override {
    if (m_MoveEffect) {
      // Unsubscribing comes before Over, so that ending the ability here does not call back into
      // OnOver.
      m_MoveEffect->OverEvent.Remove(this, &Self::OnOver);
      if (m_MoveAbility) m_MoveAbility->Over();
    }
    m_MoveEffect = nullptr;
  }

  SharedSprite m_SharedSprite;
  Ref<display::TreeVec3> m_TargetSharedPosition;
  Ref<Ability> m_MoveAbility;
  Ref<FightEffectMoveToTargetPosition> m_MoveEffect;
};
DESCRIBE(SpriteMoveToTargetPosition, "Project.Behaviour")
    .Field(FIELD(moveAbilityId), "移动技能")
    .Field(FIELD(offset), "目标点偏移");

/// Flees from the sprite's last attacker along the line from it through the sprite, to the safe distance.
class SpriteMoveByLineForEscape : public display::ActionTask {
  REFLECTED(SpriteMoveByLineForEscape);

  uint32_t moveAbilityId = 0;
  float safeDistance = 1;

  void OnStart() override {
    // With the ability in hand the sprite is already bound, so later runs skip both lookups.
    if (m_MoveAbility) return;
    m_SharedSprite.Set(FindObjectVariable(*this, kSpriteVariable));
    if (const Ptr<SpriteAlive> self = m_SharedSprite.Get<SpriteAlive>(*this))
      m_MoveAbility = FindAbility(self, moveAbilityId);
  }

  /// Whether a flight point was chosen: an attacker closer than the safe distance sets one.
  bool SelectPosition() {
    const Ptr<SpriteAlive> self = m_SharedSprite.Get<SpriteAlive>(*this);
    const Ptr<fight_scene::Fight> attacker = self && self->Fight() ? self->Fight()->Attacker() : nullptr;
    const Ptr<SpriteBase> enemy = attacker ? As<SpriteBase>(attacker->CustomData()) : nullptr;
    // An enemy can only be found through the sprite's own fight, so past this line self is not
    // null either.
    if (!enemy) return false;
    const Vec3 from = enemy->Position();
    const Vec3 at = self->Position();
    // A sprite exactly at the safe distance counts as far enough and does not flee.
    if (PlanarDistance(at, from) >= safeDistance) return false;
    Vec3 away = at - from;
    // All but on the attacker: pushed 0.01 further out along x, so that the way out has a direction.
    if (away.XY().Length() < 0.01f) away.x += away.x < 0 ? -0.01f : 0.01f;
    // The goal lies on the circle of the safe distance around the attacker. With the attacker at
    // (0, 0), the sprite at (0.3, 0.4) and distance 2, the direction is (0.6, 0.8) and the goal
    // (1.2, 1.6).
    m_TargetPosition = from + DirectionOf(away) * safeDistance;
    return true;
  }

  TaskStatus OnTick() override {
    if (!m_MoveAbility) return TaskStatus::Success;
    // The flight point is chosen anew on each tick, so it moves with the attacker. Once none is
    // needed, the ability is ended and the task succeeds.
    if (!SelectPosition() || !m_TargetPosition) {
      m_MoveAbility->Over();
      m_MoveEffect = nullptr;
      return TaskStatus::Success;
    }
    if (!m_MoveEffect || !m_MoveEffect->FireState()) {
      if (!MoveAbility::FindEffect(*m_MoveAbility, m_MoveEffect)) return TaskStatus::Success;
      // The ability may be firing while this effect is not. MoveAbility::Fire would then return at
      // once without starting anything, so the ability is ended first.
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
    // Repeated outside the fire branch, because an effect that is already firing has to get the
    // goal chosen in this tick.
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

/// What the two approaches to a point of the target share: the sprite's attack point for the ability it is about to
/// use, and the anchor offset that brings that point onto the goal.
struct PointApproach {
  // This ability is never fired here. Its animator bindings only tell which attack point will be
  // used.
  uint32_t abilityId = 0;
  uint32_t moveAbilityId = 0;
  bool allowInactive = false;

  SharedSprite m_SharedSprite;
  SharedTarget m_TargetSharedSprite;
  Ref<Ability> m_Ability;
  Ref<Ability> m_MoveAbility;
  Ref<FightEffectMoveToTarget> m_MoveEffect;
  Weak<engine::Transform> m_AttackPoint;
  // Empty until the first tick of a run has measured the attack point. Both tasks use this to tell
  // that first tick from the later ones.
  std::optional<Vec3> m_AnchorOffset;
  // The distance from attack point to goal that belongs to the stored anchor offset. It is read
  // only while an offset is set, so End need not reset it.
  float m_Distance = 0;

  virtual ~PointApproach() = default;

  /// The point on the target that the attack point is brought onto.
  virtual Ptr<engine::Transform> GoalOf(SpriteFight& target) const = 0;

  /// Takes the abilities when the sprite has attack points and the target is a fighting sprite with the goal point.
  void StartApproach(const display::TreeTask& task) {
    // Begin returns non-null only when the target is a fighting sprite, which is what allows the
    // dereference here.
    if (Begin(task) && GoalOf(*m_TargetSharedSprite.Get<SpriteFight>(task))) TakeAbilities(task);
  }

  /// The sprite's attack points when it and the target are fighting sprites, else null; takes the abilities.
  const SpriteFightAttackPoint* Begin(const display::TreeTask& task) {
    const Ptr<SpriteFight> self = m_SharedSprite.Get<SpriteFight>(task);
    const Ptr<SpriteFightAttackPoint> points = self ? self->FindComponent<SpriteFightAttackPoint>() : nullptr;
    if (!points || points->attackPoints.empty()) return nullptr;
    if (!m_TargetSharedSprite.Get<SpriteFight>(task)) return nullptr;
    return points.Get();
  }
  void TakeAbilities(const display::TreeTask& task) {
    const Ptr<SpriteFight> self = m_SharedSprite.Get<SpriteFight>(task);
    if (!m_MoveAbility) m_MoveAbility = FindAbility(self, moveAbilityId);
    if (!m_Ability) m_Ability = FindAbility(self, abilityId);
  }

  /// The attack point of the first binding of the ability that plays a state of the sprite's own animator now.
  void FindAttackPoint(SpriteFight& self) {
    if (!m_Ability) return;
    const Ptr<display::Animator> animator = self.FindComponent<display::Animator>();
    const Ptr<SpriteFightAttackPoint> points = self.FindComponent<SpriteFightAttackPoint>();
    for (const Ref<FightEffect>& effect : m_Ability->Effects()) {
      const Ptr<fight_scene::effect::FightEffectAnimatorBindingBase> binding =
          As<fight_scene::effect::FightEffectAnimatorBindingBase>(effect);
      if (binding && animator && Same(binding->Animator(), animator) && binding->CheckLimit() && points) {
        const std::span<const std::string> names = binding->StateNames();
        // The order of the sprite's attack points decides, not the order of the state names: the
        // first point whose state is among the names is taken.
        for (const AttackPointInfo& info : points->attackPoints)
          if (std::find(names.begin(), names.end(), info.state) != names.end()) {
            m_AttackPoint = info.attackPoint;
            break;
          }
      }
      // A point kept from an earlier tick also stops the walk here, after the first effect, which
      // may still have replaced it.
      if (m_AttackPoint) break;
    }
  }

  /// What a tick moves: the sprite, which has an animator, its attack point, and the target's goal point. None when
  /// any of them is missing.
  struct Points {
    Weak<SpriteFight> self;
    Weak<engine::Transform> point;
    Weak<engine::Transform> goal;
  };
  std::optional<Points> FindPoints(const display::TreeTask& task, SpriteFight& target) {
    const Ptr<engine::Transform> goal = GoalOf(target);
    const Ptr<SpriteFight> self = m_SharedSprite.Get<SpriteFight>(task);
    if (!self || !self->FindComponent<display::Animator>()) return std::nullopt;
    // The search runs on the tick and not at the start, since the matching binding depends on the
    // moment. With no point found, both tasks end with Success.
    FindAttackPoint(*self);
    const Ptr<engine::Transform> point = m_AttackPoint;
    if (!point || !goal) return std::nullopt;
    return Points{self, point, goal};
  }

  /// The first check of every tick: whether the run is over before it starts.
  bool Done(const Ptr<SpriteFight>& target) const {
    return !target || (!target->Active() && !allowInactive) || !m_MoveAbility;
  }

  /// Fires the move towards the goal object with the anchor offset.
  TaskStatus Approach(Ptr<SceneObject> goal) {
    if (!MoveAbility::FindEffect(*m_MoveAbility, m_MoveEffect)) return TaskStatus::Success;
    m_MoveEffect->SetAnchorOffset(m_AnchorOffset.value_or(Vec3{}));
    // The effect is aimed at the object that carries the goal point, not at the target sprite
    // itself.
    m_MoveEffect->SetTarget(goal);
    if (!MoveAbility::Fire(*m_MoveAbility)) return TaskStatus::Running;
    MoveAbility::EndOthers(*m_MoveAbility, m_MoveEffect);
    return m_MoveAbility->FireState() ? TaskStatus::Running : TaskStatus::Success;
  }

  void End() {
    m_MoveEffect = nullptr;
    // The attack point and the offset belong to one run and are cleared, so the next run measures
    // again. Both abilities are kept.
    m_AttackPoint = nullptr;
    m_AnchorOffset.reset();
    if (m_MoveAbility) m_MoveAbility->Over();
  }
};

/// Faces by direction.x as +1 or -1 on x, the player too.
void CalcDirection(SpriteBase& sprite, Vec3 direction) {
  const Ptr<engine::Transform> transform = sprite.GetTransform();
  Vec3 scale = transform->LocalScale();
  scale.x = direction.x * std::abs(scale.x) < 0 ? -1.f : 1.f;
  transform->SetLocalScale(scale);
}

/// Brings the sprite's attack point onto the target's attacked point; when it arrives more than 0.05 off, it tries
/// once more.
class SpriteMoveToTargetForAttackPoint : public display::ActionTask, public PointApproach {
  REFLECTED(SpriteMoveToTargetForAttackPoint);

  Ptr<engine::Transform> GoalOf(SpriteFight& target) const override {
    const Ptr<SpriteFightAttackedPoint> attacked = target.FindComponent<SpriteFightAttackedPoint>();
    return attacked ? Ptr<engine::Transform>(attacked->attackedPoint) : nullptr;
  }

  void OnStart() override {
    m_Retry = false;
    StartApproach(*this);
  }

  TaskStatus OnTick() override {
    const Ptr<SpriteFight> target = m_TargetSharedSprite.Get<SpriteFight>(*this);
    if (Done(target)) return TaskStatus::Success;
    if (m_AttackPoint && m_MoveEffect && m_MoveEffect->FireState()) return TaskStatus::Running;
    const std::optional<Points> points = FindPoints(*this, *target);
    if (!points) return TaskStatus::Success;
    const auto& [self, point, goalPoint] = *points;
    const Vec3 goal = goalPoint->Position();
    // Applies once a run, after the effect has ended. At x = 2 with offset 0.5, a goal at 2.6 is
    // 0.1 off and starts the retry, while one at 2.53 is 0.03 off and does not. Dropping the
    // effect keeps the next check from ending the task.
    if (!m_Retry && m_AnchorOffset && m_MoveEffect && m_MoveEffect->State() &&
        PlanarDistance(self->GetTransform()->Position() + *m_AnchorOffset, goal) > 0.05f) {
      m_Retry = true;
      m_MoveEffect = nullptr;
    }
    if (m_MoveEffect && m_MoveEffect->State()) {
      m_MoveAbility->Over();
      return TaskStatus::Success;
    }
    const Vec3 a = point->Position();
    // The first tick only measures, turns the sprite to the goal and waits. Firing is left to a
    // later tick, and a point already within 0.01 needs no move at all.
    if (!m_AnchorOffset) {
      m_Distance = PlanarDistance(a, goal);
      if (m_Distance <= 0.01f) return TaskStatus::Success;
      m_AnchorOffset = a - self->Position();
      CalcDirection(*self, DirectionOf(goal - a));
      return TaskStatus::Running;
    }
    // Which facing brings the point nearer; a tie goes left.
    CalcDirection(*self, {-1, 0, 0});
    const float left = PlanarDistance(point->Position(), goal);
    CalcDirection(*self, {1, 0, 0});
    const float right = PlanarDistance(point->Position(), goal);
    float best = right;
    if (left <= right) {
      // The trial ended facing right, so a win for left has to be turned back.
      CalcDirection(*self, {-1, 0, 0});
      best = left;
    }
    const Vec3 h = point->Position();
    // The offset is replaced only when the better facing beats the recorded distance, say 0.5
    // against 1.5 from the first tick. Otherwise the earlier offset stays and the sprite just
    // faces the goal.
    if (best < m_Distance) {
      m_Distance = PlanarDistance(h, goal);
      m_AnchorOffset = h - self->Position();
    } else {
      CalcDirection(*self, DirectionOf(goal - h));
    }
    if (m_Distance <= 0.01f) return TaskStatus::Success;
    return Approach(goalPoint->Owner());
  }

  void OnEnd() override {
    m_Retry = false;
    End();
  }

  bool m_Retry = false;
};
DESCRIBE(SpriteMoveToTargetForAttackPoint, "Project.Behaviour")
    .Field(FIELD(abilityId), "目标战斗技能")
    .Field(FIELD(moveAbilityId), "移动技能")
    .Field(FIELD(allowInactive), "允许选中死亡的精灵");

/// Brings the sprite's attack point onto the point where a bare-handed gathering touches the target. The player is
/// not turned.
class SpriteMoveToTargetForUnarmedPoint : public display::ActionTask, public PointApproach {
  REFLECTED(SpriteMoveToTargetForUnarmedPoint);

  Ptr<engine::Transform> GoalOf(SpriteFight& target) const override {
    const Ptr<SpriteUnarmedOutput> output = target.FindComponent<SpriteUnarmedOutput>();
    return output ? Ptr<engine::Transform>(output->unarmedPoint) : nullptr;
  }

  void OnStart() override { StartApproach(*this); }

  TaskStatus OnTick() override {
    const Ptr<SpriteFight> target = m_TargetSharedSprite.Get<SpriteFight>(*this);
    if (Done(target)) return TaskStatus::Success;
    if (m_AttackPoint && m_MoveEffect) {
      if (m_MoveEffect->FireState()) return TaskStatus::Running;
      // An ended effect finishes the task straight away, with no check of how near the point came
      // and no second try.
      if (m_MoveEffect->State()) {
        m_MoveAbility->Over();
        return TaskStatus::Success;
      }
    }
    const std::optional<Points> points = FindPoints(*this, *target);
    if (!points) return TaskStatus::Success;
    const auto& [self, point, goalPoint] = *points;
    const Vec3 goal = goalPoint->Position();
    const Vec3 a = point->Position();
    const float b = PlanarDistance(a, goal);
    const Vec3 direction = DirectionOf(goal - a);
    // The first tick stores distance and offset, turns the sprite and waits a tick, so that the
    // next measurement is taken in the new facing.
    if (!m_AnchorOffset) {
      m_Distance = b;
      if (b <= 0.01f) return TaskStatus::Success;
      m_AnchorOffset = a - self->Position();
      MoveAbility::FaceBySign(*self, direction);
      return TaskStatus::Running;
    }
    // Turning may have brought the point nearer, for example from 1.5 to 0.5, and then the offset
    // is taken again. For the player, who is not turned, an unchanged distance keeps the first
    // offset.
    if (b < m_Distance) {
      m_Distance = b;
      m_AnchorOffset = a - self->Position();
    } else {
      MoveAbility::FaceBySign(*self, direction);
    }
    if (m_Distance <= 0.01f) return TaskStatus::Success;
    return Approach(goalPoint->Owner());
  }

  void OnEnd() override { End(); }
};
DESCRIBE(SpriteMoveToTargetForUnarmedPoint, "Project.Behaviour")
    .Field(FIELD(abilityId), "目标战斗技能")
    .Field(FIELD(moveAbilityId), "移动技能")
    .Field(FIELD(allowInactive), "允许选中死亡的精灵");

}  // namespace
}  // namespace project::behaviour
