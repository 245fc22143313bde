/*
 * Moves or turns a fight's object towards a goal: FaceTowards mirrors it by the sign of its scale,
 * and the movers drive its 2D body along a straight line or a shrinking spiral. The body is looked
 * up in Initialize, a goal has to be set before Fire, and Update then does one frame's work until
 * the goal is reached or lost, or until the line mover is held up. Update itself calls Over, which
 * stops the body, and sets the state to true for a run that ended this way; Start puts it back to
 * false.
 */
#include "fight_scene/ability/move_effects.h"

#include "display/physics/physics_body.h"
#include "engine/frame/frame.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fight_scene/drawer_attributes.h"
#include "fight_scene/fight.h"

namespace fight_scene::effect {

DESCRIBE(FightEffectFacing, "Fight.Effect")
    .Field(FIELD(xDirection), "X轴默认朝向")
    .Field(FIELD(yDirection), "Y轴默认朝向");
DESCRIBE(FightEffectMoveToTarget, "Fight.Effect");
DESCRIBE(FightEffectMoveToTargetPosition, "Fight.Effect");
DESCRIBE_ENUM(Direction, "Fight.Effect", None, Left, Right, Up, Down);

FightEffectFacing::~FightEffectFacing() = default;
FightEffectMoveToTarget::~FightEffectMoveToTarget() = default;

namespace {

bool IsZero(Vec2 v) { return v.LengthSquared() < 1e-10f; }
bool IsZero(Vec3 v) { return v.LengthSquared() < 1e-10f; }

// Vectors of length 1e-5 or less become zero instead of being divided by a tiny number; IsZero
// draws its line at the same length, squared.
Vec2 Normalise(Vec2 v) {
  const float length = v.Length();
  return length > 1e-5f ? v / length : Vec2{};
}

Ptr<SceneObject> OwnerOf(const FightEffect& effect) {
  Ptr<fight_scene::Fight> fight = effect.Fight();
  return fight ? fight->SceneObject() : nullptr;
}

}  // namespace

// Each direction names the way the object looks at scale 1, and None leaves that axis alone. With
// Right and the object at x 2, a point at x 5 gives scale 1 and a point at x 0 gives -1. A point
// at the same x also gives -1. The result is exactly 1 or -1, whatever the size was before.
void FaceTowards(SceneObject& object, Vec3 point, Direction xDirection, Direction yDirection) {
  if (xDirection == Direction::None && yDirection == Direction::None) return;
  const Vec3 o = object.GetTransform()->Position();
  Vec3 scale = object.GetTransform()->LocalScale();
  if (xDirection != Direction::None) {
    const float dx = point.x - o.x;
    scale.x = (xDirection == Direction::Left && dx < 0) || (xDirection == Direction::Right && dx > 0) ? 1.0f : -1.0f;
    if (yDirection == Direction::None) return object.GetTransform()->SetLocalScale(scale);
  }
  const float dy = point.y - o.y;
  scale.y = (yDirection == Direction::Down && dy < 0) || (yDirection == Direction::Up && dy > 0) ? 1.0f : -1.0f;
  object.GetTransform()->SetLocalScale(scale);
}

Ptr<PhysicsBody> FindBody(const FightEffect& effect) {
  Ptr<SceneObject> owner = OwnerOf(effect);
  if (!owner) return nullptr;
  Ptr<PhysicsBody> body = owner->FindInChildren<PhysicsBody>(Inactive::Include);
  if (!body) {
    Log::Error("{0}: {1} needs a 2D body, and the object has none", owner->Path(), effect.Label());
  }
  return body;
}

void FightEffectFacing::Face(Vec3 point) {
  if (Ptr<SceneObject> owner = OwnerOf(*this)) FaceTowards(*owner, point, Direction(xDirection), Direction(yDirection));
}

bool FightEffectMoveToTarget::Over() {
  if (!FightEffect::Over()) return false;
  // Without an offset a finished run leaves the object on the goal itself, where the difference is
  // 0 and FaceTowards would write -1 whichever way it came. Facing also has to come before
  // SetTarget(nullptr), as FaceGoal reads the target.
  if (!IsZero(AnchorOffset())) FaceGoal();
  SetTarget(nullptr);
  return true;
}

void FightEffectMoveToTarget::FaceGoal() {
  if (Ptr<SceneObject> target = Target()) Face(target->GetTransform()->Position());
}

bool FightEffectMoveToTargetPosition::Over() {
  if (!FightEffect::Over()) return false;
  if (!IsZero(AnchorOffset())) FaceGoal();
  return true;
}

/// A mover that drives the entity's 2D body, found when it is initialised.
template <class Base>
class BodyMover : public Base, public IUpdate {
 protected:
  /// The start of a fire that may go ahead: not yet at the goal, and standing still.
  bool Start(PhysicsBody& body, int64_t nowTime) {
    // The state is lowered before FightEffect::Fire, so whoever hears FireEvent no longer sees the
    // result of the previous run.
    Base::SetState(false);
    body.SetVelocity({});
    return FightEffect::Fire(nowTime);
  }
  /// The end of a run: the base's, then the body stands still.
  bool Stop() {
    // When no run was ended the body is left alone, so a surplus Over does not halt movement that
    // something else has started.
    if (!Base::Over()) return false;
    if (Ptr<PhysicsBody> body = m_Rigidbody2D.Get()) body->SetVelocity({});
    return true;
  }
  void Initialize() override { m_Rigidbody2D = FindBody(*this); }
  void Dispose() override { m_Rigidbody2D.Reset(); }

  Weak<PhysicsBody> m_Rigidbody2D;
};

/// Goes straight to its goal, and stops there, or where it no longer gets any nearer.
template <class Base>
class LineMover : public BodyMover<Base> {
 public:
  bool Fire(int64_t nowTime) override {
    Ptr<PhysicsBody> body = this->m_Rigidbody2D.Get();
    if (!body || !HasGoal() || !this->CanFire()) return false;
    // A position left from an earlier run would feed the stall test in Update and the distance
    // moved in Step.
    m_LastPosition.reset();
    return this->Start(*body, nowTime);
  }
  bool Over() override {
    if (!this->Stop()) return false;
    m_LastPosition.reset();
    m_Direction = {};
    return true;
  }
  void Update() override {
    Ptr<PhysicsBody> body = this->m_Rigidbody2D.Get();
    if (!this->FireState() || !body) return;
    const std::optional<Vec2> goal = Goal();
    Ptr<fight_scene::Fight> fight = this->Fight();
    // Ends the run when the goal is gone or the body is held up. At a fight velocity of 4, a body
    // slower than 1 counts as held up. The test waits for m_LastPosition, because at the start of
    // a run the body has only just been given its speed.
    if (!goal || (m_LastPosition && fight && body->Velocity().Length() < 0.25f * fight->Velocity())) {
      Over();
      this->SetState(true);
      return;
    }
    Step(*goal);
  }

 protected:
  /// Whether a fire may start.
  virtual bool HasGoal() const = 0;
  /// Where it goes, while it fires; none ends the run.
  virtual std::optional<Vec2> Goal() const = 0;

  void Dispose() override {
    BodyMover<Base>::Dispose();
    m_Direction = {};
    m_LastPosition.reset();
  }

  Vec2 m_Direction;

 private:
  /// One frame towards the point `t`.
  void Step(Vec2 t) {
    Ptr<PhysicsBody> body = this->m_Rigidbody2D.Get();
    Ptr<fight_scene::Fight> fight = this->Fight();
    Ptr<SceneObject> owner = OwnerOf(*this);
    if (!body || !fight || !owner) return;
    const Vec3 o = owner->GetTransform()->Position();
    const Vec3 offset = this->AnchorOffset();
    // The anchor, not the object's origin, is what has to reach `t`, so distance and direction are
    // measured from it.
    const Vec2 a{o.x + offset.x, o.y + offset.y};
    const float moved = m_LastPosition ? (m_LastPosition->XY() - a).Length() : 0.0f;
    const float d = (t - a).Length();
    auto snap = [&] {
      // Takes the offset off again: with t.x 10 and offset.x 1 the origin goes to 9 and the anchor
      // to 10. The position is written before Over, so that a final FaceGoal looks from the
      // resting place.
      body->MoveTo({t.x - offset.x, t.y - offset.y});
      body->GetTransform()->SetPosition({t.x - offset.x, t.y - offset.y, o.z});
      Over();
      this->SetState(true);
    };
    if (d <= 0.01f) return snap();
    const Vec2 dir = Normalise(t - a);
    const Vec2 last = m_Direction;
    // Detects a goal that was passed between two frames. With the goal at x 10 and the anchor
    // going from 9.8 to 10.1, moved is 0.3, d is 0.1 and the direction has turned round, so it
    // snaps back to 10. A goal that jumps to 5 units behind also turns the direction, but 0.3 is
    // not more than 5, so the chase goes on.
    if (moved > d && !IsZero(last) && (dir.x * last.x < 0 || dir.y * last.y < 0)) return snap();
    if (IsZero(last)) this->FaceGoal();
    // The first step after a start or a new target has no earlier direction and records no
    // position. The second step records one, so the tests for passing the goal and for being held
    // up take effect from the third.
    if (!IsZero(last)) {
      m_LastPosition = Vec3{a.x, a.y, o.z + offset.z};
    } else {
      m_LastPosition.reset();
    }
    const Vec2 velocity = dir * fight->Velocity();
    body->SetVelocity(velocity);
    fight->SetMoveDirection({velocity.x, velocity.y, 0});
    m_Direction = dir;
  }

  std::optional<Vec3> m_LastPosition;
};

/// Straight to a goal object.
class FightEffectMoveToTargetByLine : public LineMover<FightEffectMoveToTarget> {
  REFLECTED(FightEffectMoveToTargetByLine);

 public:
  void SetTarget(Ptr<SceneObject> target) override {
    m_Target = target;
    // A zero direction makes the next Step count as a first one: it faces the new goal and does
    // not mistake the change of direction for having passed it.
    m_Direction = {};
  }

 protected:
  bool HasGoal() const override { return static_cast<bool>(Target()); }
  std::optional<Vec2> Goal() const override {
    Ptr<SceneObject> target = Target();
    if (!target) return std::nullopt;
    // Read afresh each frame, so the line bends after a target that moves.
    return target->GetTransform()->Position().XY();
  }
  void Dispose() override {
    LineMover::Dispose();
    m_Target.Reset();
  }
};

/// Straight to a goal position, which must be given again for every run.
class FightEffectMoveToTargetPositionByLine : public LineMover<FightEffectMoveToTargetPosition> {
  REFLECTED(FightEffectMoveToTargetPositionByLine);

 public:
  Vec3 TargetPosition() const override { return {m_TargetPosition.x, m_TargetPosition.y, 0}; }
  void SetTargetPosition(Vec3 position) override {
    m_TargetPosition = position.XY();
    m_MoveState = true;
    m_Direction = {};
  }
  bool Over() override {
    if (!LineMover::Over()) return false;
    // Fire refuses until SetTargetPosition raises the flag again. The old coordinates stay stored,
    // so the flag alone tells whether they are a goal.
    m_MoveState = false;
    return true;
  }

 protected:
  bool HasGoal() const override { return m_MoveState; }
  std::optional<Vec2> Goal() const override { return m_TargetPosition; }
  void Dispose() override {
    LineMover::Dispose();
    m_TargetPosition = {};
    m_MoveState = false;
  }

 private:
  bool m_MoveState = false;
  Vec2 m_TargetPosition;
};

/// Circles in to a goal on a shrinking ellipse: `factor` turns per world unit travelled, clockwise.
class FightEffectMoveToTargetByHelical : public BodyMover<FightEffectMoveToTarget> {
  REFLECTED(FightEffectMoveToTargetByHelical);

 public:
  float factor = 1;
  /// Minor to major axis, 0 to 1.
  float ratio = 1;
  /// Carried as data; the movement does not read it.
  float angle = 0;

  bool Fire(int64_t nowTime) override {
    Ptr<PhysicsBody> body = m_Rigidbody2D.Get();
    if (!CanFire() || !body || !Target()) return false;
    m_LastAngle.reset();
    return Start(*body, nowTime);
  }
  bool Over() override { return Stop(); }
  void Update() override {
    Ptr<PhysicsBody> body = m_Rigidbody2D.Get();
    Ptr<fight_scene::Fight> fight = Fight();
    Ptr<SceneObject> owner = OwnerOf(*this), target = Target();
    if (!FireState() || !body || !fight || !owner) return;
    if (!target) {  // a goal that is gone ends the spiral, as it ends the line
      Over();
      SetState(true);
      return;
    }
    const float step = fight->Velocity() * engine::Frame::Delta();
    const Vec3 goal = target->GetTransform()->Position();
    const Vec2 c{goal.x + AnchorOffset().x, goal.y + AnchorOffset().y};
    const Vec2 at = owner->GetTransform()->Position().XY();
    const float dx = at.x - c.x, dy = at.y - c.y;
    // The half-axis along x of the ellipse through the object's position, centred on `c`. With
    // ratio 0.5, dx 3 and dy 2 it is sqrt(4 + 2.25) / 0.5 = 5, and the half-axis along y is 2.5.
    const float r2 = ratio > 0 ? std::sqrt(dy * dy + dx * dx * ratio * ratio) / ratio : 0.0f;
    if (!(step < r2)) {  // also for a ratio of 0, which makes no ellipse
      SetState(true);
      Place(*body, c);
      Over();
      return;
    }
    // Stretches the ellipse to a circle of radius r2, where turning is a plain change of angle. In
    // the example above y becomes sqrt(25 - 9) = 4 and theta about 53 degrees. The max keeps a
    // rounding error from putting a negative number under the root, and the sign of dy chooses the
    // half.
    float y = std::sqrt(std::max(r2 * r2 - dx * dx, 0.0f));
    if (!(dy > 0)) y = -y;
    const float lengths = std::sqrt(dx * dx + y * y);
    const float cosine = lengths < 1e-15f ? 1.0f : std::clamp(dx / lengths, -1.0f, 1.0f);
    float theta = lengths < 1e-15f ? 0.0f : std::acos(cosine) * kDegreesPerRadian;
    if (y < 0) theta = -theta;
    const float delta = step * 360 * factor;
    // Subtracting turns clockwise. As fmod keeps the sign of its argument, a negative result is
    // moved into 0 to 360: theta 10 less delta 36 gives -26, then 334.
    float next = std::fmod(theta - delta, 360.0f);
    if (next < 0) next += 360;
    // A turn that ends within half of delta of the last angle has made little headway round the
    // goal, so another half is taken off. With delta 36 and a last angle of 100, a next of 110
    // becomes 92.
    if (m_LastAngle && std::abs(*m_LastAngle - next) < delta / 2) {
      next -= delta / 2;
      if (next < 0) next += 360;
    }
    // The radius shrinks by one step a frame, so around a goal at rest a radius of 5 at velocity 2
    // lasts about 2.5 seconds, whatever `factor` is.
    const float r = r2 - step;
    Place(*body, {c.x + r * std::cos(next * kRadiansPerDegree), c.y + r * ratio * std::sin(next * kRadiansPerDegree)});
    FaceGoal();
    m_LastAngle = next;
  }

 protected:
  void Dispose() override {
    BodyMover::Dispose();
    m_Target.Reset();
    m_LastAngle.reset();
  }

 private:
  static void Place(PhysicsBody& body, Vec2 position) {
    // Writes both the body and its transform, so that FaceGoal, called right after, already reads
    // the new position; z is kept.
    body.MoveTo(position);
    const Vec3 now = body.GetTransform()->Position();
    body.GetTransform()->SetPosition({position.x, position.y, now.z});
  }

  std::optional<float> m_LastAngle;
};

/// Turns to face whoever attacks it, while it fires.
class FightEffectFaceAttackerByAttacked : public FightEffectFacing, public IAttacked {
  REFLECTED(FightEffectFaceAttackerByAttacked);

 public:
  bool Fire(int64_t nowTime) override { return CanFire() && FightEffect::Fire(nowTime); }
  void AttackedBegin(Ptr<fight_scene::Fight> attacker) override {
    Ptr<SceneObject> from = attacker ? attacker->SceneObject() : nullptr;
    // The interface may report an attack while the effect is idle, so the firing state is tested
    // here; an attacker without an object is ignored.
    if (FireState() && from) Face(from->GetTransform()->Position());
  }
  // Nothing to undo: the object keeps facing the way the attack turned it.
  void AttackedEnd(Ptr<fight_scene::Fight> attacker) override {}
};

DESCRIBE(FightEffectMoveToTargetByLine, "Fight.Effect")
    .Menu("基础效果-移动[直线移动到目标处]")
    .With(fight_scene::drawer::DisallowMultipleAttribute{});
DESCRIBE(FightEffectMoveToTargetPositionByLine, "Fight.Effect")
    .Menu("基础效果-移动[直线移动到指定位置]")
    .With(fight_scene::drawer::DisallowMultipleAttribute{});
DESCRIBE(FightEffectMoveToTargetByHelical, "Fight.Effect")
    .Menu("基础效果-移动[螺旋移动到目标处]")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .Field(FIELD(factor), "螺旋系数（每世界单位圈数）")
    .Field(FIELD(ratio), "短轴与长轴之比")
    .Field(FIELD(angle), "椭圆长轴与X轴角度");
DESCRIBE(FightEffectFaceAttackerByAttacked, "Fight.Effect")
    .Menu("基础效果-受击后面向攻击者")
    .With(fight_scene::drawer::DisallowMultipleAttribute{});

}  // namespace fight_scene::effect
