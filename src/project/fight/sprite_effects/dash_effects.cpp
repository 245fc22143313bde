// Short forced moves of the fight's 2D body: a dash along the look direction over a fixed distance or over the
// distance of the entity's attributes, and the attacker's side of a knockback.
#include "display/physics/physics_body.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fight_scene/ability/fight_effect.h"
#include "fight_scene/drawer_attributes.h"
#include "fight_scene/fight.h"
#include "orvanta/time/time.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_base.h"
#include "rules/table/fight.schema.h"

namespace project {

using fight_scene::effect::FightEffect;

namespace {

/// The fixed-point unit of an attribute: its type row's base value; 0 without a row.
int64_t BaseValueOf(int64_t id) {
  const auto row = FightAttributeTypeTable::Get(id);
  return row ? row->base_value : 0;
}

/// The same, at least 1: the spear's dash divides by it.
int64_t UnitOf(int64_t id) { return std::max<int64_t>(BaseValueOf(id), 1); }

}  // namespace

/// The dashes' common run: velocity along the look direction at the fire, and at the end of the dash time a body
/// that overshot is put back onto its path at exactly the distance.
class DashBase : public FightEffect, public fight_scene::IUpdate {
 public:
  float velocity = 0;

  void Update() override {
    Ptr<PhysicsBody> body = m_Rigidbody2D.Get();
    if (!FireState() || !body) return;
    const int64_t now = orvanta::Time::NowMillisecond();
    if (static_cast<double>(now - FireTime()) < static_cast<double>(m_Distance) / velocity * 1000.0) return;
    const Vec2 position = body->Position();
    const Vec2 start = m_StartPosition.XY();
    const float moved = (position - start).Length();
    if (moved > m_Distance) {
      // Moved by the physics, not set: the way back meets what lies on it.
      body->MoveTo(start + (position - start) * std::clamp(m_Distance / moved, 0.0f, 1.0f));
    }
    Over();
  }
  bool Over() override {
    if (!FightEffect::Over()) return false;
    if (Ptr<PhysicsBody> body = m_Rigidbody2D.Get()) body->SetVelocity({});
    return true;
  }

 protected:
  /// Steps 2 to 4 of a fire with the distance known. A dash too short or too slow to run does not fire and leaves the
  /// body alone: nothing would stop a velocity set then. It still answers true.
  bool Start(int64_t nowTime, float distance) {
    m_Distance = distance;
    if (distance <= 0.00001f || velocity <= 0.00001f) return true;
    FightEffect::Fire(nowTime);
    Ptr<PhysicsBody> body = m_Rigidbody2D.Get();
    Ptr<fight_scene::Fight> fight = Fight();
    if (!body || !fight) return true;
    const Vec2 at = body->Position();
    m_StartPosition = {at.x, at.y, 0};
    const Vec3 look = fight->LookAtDirection();
    body->SetVelocity(Vec2{look.x, look.y} * velocity);
    return true;
  }
  void Initialize() override {
    Ptr<fight_scene::Fight> fight = Fight();
    if (Ptr<SceneObject> owner = fight ? fight->SceneObject() : nullptr)
      m_Rigidbody2D = owner->FindInChildren<PhysicsBody>(Inactive::Include);
  }
  void Dispose() override {
    m_Rigidbody2D.Reset();
    m_StartPosition = {};
    m_Distance = 0;
  }

  float m_Distance = 0;

 private:
  Vec3 m_StartPosition;
  Weak<PhysicsBody> m_Rigidbody2D;
};

/// Dashes `distance` world units at `velocity` units per second.
class FightEffectDash : public DashBase {
  REFLECTED(FightEffectDash);

 public:
  float distance = 0;

  bool Fire(int64_t nowTime) override {
    if (!CanFire()) return false;
    return Start(nowTime, distance);
  }
};

/// Dashes the distance of the entity's base DASH_DISTANCE.
class FightEffectDashForSpear : public DashBase {
  REFLECTED(FightEffectDashForSpear);

 public:
  bool Fire(int64_t nowTime) override {
    if (!CanFire()) return false;
    Ptr<fight_scene::Fight> fight = Fight();
    Ref<Int64> base = fight ? fight->Attr().BaseAttributeMap->GetItem(FightAttributeTypeCode::DASH_DISTANCE) : nullptr;
    const float distance = static_cast<float>(static_cast<double>(base ? base->Value() : 0) /
                                              static_cast<double>(UnitOf(FightAttributeTypeCode::DASH_DISTANCE)));
    if (distance <= 0) return false;
    return Start(nowTime, distance);
  }
};

/// Writes the knockback distance into the target of each attack.
class FightEffectRepulse : public FightEffect, public fight_scene::IAttack {
  REFLECTED(FightEffectRepulse);

 public:
  float repulseDistance = 2;

  bool Fire(int64_t nowTime) override { return CanFire() && FightEffect::Fire(nowTime); }
  void AttackBegin(Ptr<fight_scene::Fight> target) override {
    if (!target) return;
    // A unit of 0 writes no distance, so the target is not pushed.
    const double value = static_cast<double>(repulseDistance) *
                         static_cast<double>(BaseValueOf(FightAttributeTypeCode::REPULSED_DISTANCE));
    const double clamped = std::isfinite(value) ? std::clamp(value, double{INT32_MIN}, double{INT32_MAX}) : 0.0;
    target->Attr().AttributeMap->SetItem(FightAttributeTypeCode::REPULSED_DISTANCE,
                                         int64_t{static_cast<int32_t>(clamped)});
  }
  void AttackEnd(Ptr<fight_scene::Fight> target) override {}
};

/// The target's side of a knockback: the distance written by the attacker becomes a push away from it, for the time
/// that distance takes at the fight's speed.
class FightEffectRepulsedByAttacked : public FightEffect, public fight_scene::IAttacked, public fight_scene::IUpdate {
  REFLECTED(FightEffectRepulsedByAttacked);

 public:
  /// Ten-thousandths added to the speed of the push.
  int64_t velocityAddition = 0;

  bool IsLast() const override { return true; }
  bool Fire(int64_t nowTime) override {
    Ptr<PhysicsBody> body = m_Rigidbody2D.Get();
    Ptr<fight_scene::Fight> attacker = Attacker();
    Ptr<fight_scene::Fight> fight = Fight();
    if (!m_AttackedState || !CanFire() || !body || !attacker || !fight) return false;
    m_StartMoveTime = orvanta::Time::NowMillisecond();
    Vec2 direction = SpritePosition(fight) - SpritePosition(attacker);
    if (direction.Length() < 0.001f) direction = {1, 0};
    const float length = direction.Length();
    m_Direction = length > 0.00001f ? direction / length : Vec2{};
    body->SetVelocity(m_Direction * fight->Velocity() * Factor());
    return FightEffect::Fire(nowTime);
  }
  bool Over() override {
    if (!FightEffect::Over()) return false;
    m_StartMoveTime = 0;
    m_MoveTime = 0;
    m_Direction = {};
    if (Ptr<PhysicsBody> body = m_Rigidbody2D.Get()) body->SetVelocity({});
    return true;
  }
  void Update() override {
    Ptr<PhysicsBody> body = m_Rigidbody2D.Get();
    Ptr<fight_scene::Fight> fight = Fight();
    if (!FireState() || !body || !fight) return;
    if (orvanta::Time::NowMillisecond() - m_StartMoveTime >= m_MoveTime) {
      Over();
      return;
    }
    body->SetVelocity(m_Direction * fight->Velocity() * Factor());
  }
  void AttackedBegin(Ptr<fight_scene::Fight> attacker) override {
    Ptr<fight_scene::Fight> fight = Fight();
    if (m_AttackedState || FireState() || !fight) return;
    const double speed = static_cast<double>(fight->Velocity()) * Factor() / 1000.0;
    Ref<Int64> written = fight->Attr().AttributeMap->GetItem(FightAttributeTypeCode::REPULSED_DISTANCE);
    // Over a unit of 0 the quotient is not finite, and there is no push.
    const double distance = static_cast<double>(written ? written->Value() : 0) /
                            static_cast<double>(BaseValueOf(FightAttributeTypeCode::REPULSED_DISTANCE));
    const double time = distance / speed;
    // A quotient that is not finite or does not fit gives the smallest value, as a failed conversion does.
    m_MoveTime = std::isfinite(time) && time < 9.2e18 && time > -9.2e18 ? static_cast<int64_t>(time) : INT64_MIN;
    fight->Attr().AttributeMap->SetItem(FightAttributeTypeCode::REPULSED_DISTANCE, int64_t{0});
    if (m_MoveTime < 1) return;
    m_AttackedState = true;
    Fire(orvanta::Time::NowMillisecond());
    m_AttackedState = false;
  }
  void AttackedEnd(Ptr<fight_scene::Fight> attacker) override {}

 protected:
  void Initialize() override {
    Ptr<fight_scene::Fight> fight = Fight();
    Ptr<SceneObject> owner = fight ? fight->SceneObject() : nullptr;
    if (!owner) return;
    m_Rigidbody2D = owner->FindInChildren<PhysicsBody>(Inactive::Include);
    if (!m_Rigidbody2D) Log::Error("{0}: {1} needs a 2D body, and the object has none", owner->Path(), Label());
  }
  void Dispose() override {
    m_Rigidbody2D.Reset();
    m_AttackedState = false;
    m_StartMoveTime = 0;
    m_MoveTime = 0;
    m_Direction = {};
  }

 private:
  double Factor() const { return 1.0 + static_cast<double>(velocityAddition) / 10000.0; }
  static Vec2 SpritePosition(const Ptr<fight_scene::Fight>& fight) {
    Ptr<SpriteBase> sprite = As<SpriteBase>(fight->CustomData());
    return sprite ? sprite->Position().XY() : Vec2{};
  }

  bool m_AttackedState = false;
  Vec2 m_Direction;
  int64_t m_StartMoveTime = 0;
  int64_t m_MoveTime = 0;
  Weak<PhysicsBody> m_Rigidbody2D;
};

DESCRIBE(FightEffectDash, "Project.Fight.Effect")
    .Menu("基础效果-冲刺")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .Field(FIELD(distance), "冲刺距离")
    .Field(FIELD(velocity), "冲刺速度");
DESCRIBE(FightEffectDashForSpear, "Project.Fight.Effect")
    .Menu("基础效果-冲刺[矛]")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .Field(FIELD(velocity), "冲刺速度");
DESCRIBE(FightEffectRepulse, "Project.Fight.Effect")
    .Menu("基础效果-击退目标")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .Field(FIELD(repulseDistance), "击退距离");
DESCRIBE(FightEffectRepulsedByAttacked, "Project.Fight.Effect")
    .Menu("基础效果-被击退-通过被攻击")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .Field(FIELD(velocityAddition), "击退移动速度加成（基数:10000）");

}  // namespace project
