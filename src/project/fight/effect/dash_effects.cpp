// Short forced moves of the fight's 2D body: a dash along the look direction over a fixed distance or over the
// distance of the entity's attributes, and the attacker's side of a knockback.
#include "engine/physics/physics_body.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fight/effect/fight_effect.h"
#include "fight/fight.h"
#include "orvanta/time/time.h"
#include "project/common.h"
#include "project/table/fight.schema.h"

namespace project {

using fight::effect::FightEffect;

namespace {

/// The fixed-point unit of an attribute: its type row's base value, at least 1.
int64_t UnitOf(int64_t id) {
  const auto row = FightAttributeTypeTable::Get(id);
  return std::max<int64_t>(row ? row->base_value : 0, 1);
}

}  // namespace

/// The dashes' common run: velocity along the look direction at the fire, and at the end of the dash time a body
/// that overshot is put back onto its path at exactly the distance.
class DashBase : public FightEffect, public fight::IUpdate {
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
      const Vec2 back = start + (position - start) * std::clamp(m_Distance / moved, 0.0f, 1.0f);
      const Vec3 now3 = body->GetTransform()->Position();
      body->GetTransform()->SetPosition({back.x, back.y, now3.z});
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
    Ptr<fight::Fight> fight = Fight();
    if (!body || !fight) return true;
    const Vec2 at = body->Position();
    m_StartPosition = {at.x, at.y, 0};
    const Vec3 look = fight->LookAtDirection();
    body->SetVelocity(Vec2{look.x, look.y} * velocity);
    return true;
  }
  void Initialize() override {
    Ptr<fight::Fight> fight = Fight();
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
    Ptr<fight::Fight> fight = Fight();
    Ref<Int64> base = fight ? fight->Attr().BaseAttributeMap->GetItem(FightAttributeTypeCode::DASH_DISTANCE) : nullptr;
    const float distance = static_cast<float>(static_cast<double>(base ? base->Value() : 0) /
                                              static_cast<double>(UnitOf(FightAttributeTypeCode::DASH_DISTANCE)));
    if (distance <= 0) return false;
    return Start(nowTime, distance);
  }
};

/// Writes the knockback distance into the target of each attack.
class FightEffectRepulse : public FightEffect, public fight::IAttack {
  REFLECTED(FightEffectRepulse);

 public:
  float repulseDistance = 2;

  bool Fire(int64_t nowTime) override { return CanFire() && FightEffect::Fire(nowTime); }
  void AttackBegin(Ptr<fight::Fight> target) override {
    if (!target) return;
    const double value =
        static_cast<double>(repulseDistance) * static_cast<double>(UnitOf(FightAttributeTypeCode::REPULSED_DISTANCE));
    const double clamped = std::isfinite(value) ? std::clamp(value, double{INT32_MIN}, double{INT32_MAX}) : 0.0;
    target->Attr().AttributeMap->SetItem(FightAttributeTypeCode::REPULSED_DISTANCE,
                                         int64_t{static_cast<int32_t>(clamped)});
  }
  void AttackEnd(Ptr<fight::Fight> target) override {}

 protected:
  void Initialize() override {}
  void Dispose() override {}
};

DESCRIBE(FightEffectDash, "Project.Fight.Effect").Field(FIELD(distance), "冲刺距离").Field(FIELD(velocity), "冲刺速度");
DESCRIBE(FightEffectDashForSpear, "Project.Fight.Effect").Field(FIELD(velocity), "冲刺速度");
DESCRIBE(FightEffectRepulse, "Project.Fight.Effect").Field(FIELD(repulseDistance), "击退距离");

}  // namespace project
