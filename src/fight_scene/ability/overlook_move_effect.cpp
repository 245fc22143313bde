// The player's walk in a top-down world: the body moves at the fight's velocity along its move direction, and slides
// along the walls that a probe ahead of it touches.
#include "display/physics/colliders.h"
#include "display/physics/physics.h"
#include "display/physics/physics_body.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fight_scene/ability/move_effects.h"
#include "fight_scene/component/barrier_prober_2d.h"
#include "fight_scene/drawer_attributes.h"
#include "fight_scene/fight.h"

namespace fight_scene::effect {

namespace {

// The bound is on the squared length, so a vector shorter than 1e-5 counts as still.
bool IsStill(Vec2 v) { return v.LengthSquared() < 1e-10f; }
// Gives zero for a vector too short to divide by safely, so callers need no check of their own.
Vec2 UnitOf(Vec2 v) {
  const float length = v.Length();
  return length > 1e-5f ? v / length : Vec2{};
}
/// Unsigned, in degrees.
float AngleBetween(Vec2 a, Vec2 b) {
  // The product is also the divisor below, so a zero vector yields 0 degrees instead of NaN; the
  // clamp keeps rounding from pushing acos out of its domain.
  const float lengths = a.Length() * b.Length();
  if (lengths < 1e-15f) return 0;
  return std::acos(std::clamp((a.x * b.x + a.y * b.y) / lengths, -1.0f, 1.0f)) * kDegreesPerRadian;
}
// Turns near-zero components into exact zeros, so that rounding noise cannot decide a sign test.
float Snapped(float value) { return std::abs(value) <= 1e-5f ? 0.0f : value; }

}  // namespace

// Initialize finds the body and finds or creates a probe with a wider circle. While the effect
// fires, Update keeps the probe on the body, bends the velocity by the normal the probe reports,
// and gives both the same result.
class FightEffectMoveForPlayerControl2DOverlook : public FightEffect, public IUpdate {
  REFLECTED(FightEffectMoveForPlayerControl2DOverlook);

 public:
  bool Fire(int64_t nowTime) override {
    // Checked before stopping, so a refused fire leaves a walk in progress alone.
    if (!CanFire()) return false;
    StopBodies();
    return FightEffect::Fire(nowTime);
  }
  bool Over() override {
    if (!FightEffect::Over()) return false;
    StopBodies();
    return true;
  }

  void Update() override {
    Ptr<PhysicsBody> body = m_Rigidbody2D.Get();
    Ptr<fight_scene::Fight> fight = Fight();
    if (!FireState() || !body || !fight) return;
    Ptr<component::BarrierProber2D> prober = m_BarrierProber2D.Get();
    const float v = fight->Velocity();
    if (std::abs(v - m_LastVelocity) > 1e-5f) {
      m_LastVelocity = v;
      if (auto circle = prober ? As<CircleCollider>(prober->Collider2D()) : nullptr) {
        // The reach grows with speed: radius 0.5 at speed 6 gives 6 / 30 * 1.5 + 0.5 = 0.8.
        circle->SetRadius(v / 30 * 1.5f + m_Radius);
        Physics::SyncTransforms();
      }
    }
    Ptr<PhysicsBody> probe = prober ? prober->Owner()->FindComponent<PhysicsBody>() : nullptr;
    if (probe) {
      // A probe that Initialize creates shares the body's parent, so local positions compare
      // directly.
      const Vec3 local = body->GetTransform()->LocalPosition();
      if ((probe->GetTransform()->LocalPosition() - local).LengthSquared() >= 1e-10f)
        probe->GetTransform()->SetLocalPosition(local);
      if (probe->Type() != body->Type()) probe->SetType(body->Type());
    }
    const Vec2 direction = fight->MoveDirection().XY();
    body->SetVelocity(DirectionCorrection(direction * v));
    if (probe) {
      if (probe->Owner()->Layer() != body->Owner()->Layer()) probe->Owner()->SetLayer(body->Owner()->Layer());
      probe->SetVelocity(body->Velocity());
    }
    // Stored only after DirectionCorrection has compared the new direction with the previous one.
    m_LastMoveDirection = direction;
  }

  /// The velocity that slides along the barrier ahead instead of pressing into it.
  Vec2 DirectionCorrection(Vec2 d) {
    Ptr<fight_scene::Fight> fight = Fight();
    Ptr<component::BarrierProber2D> prober = m_BarrierProber2D.Get();
    // A new move direction starts afresh: the old slide and the old normal no longer apply.
    if (fight && !IsStill(fight->MoveDirection().XY() - m_LastMoveDirection)) {
      m_LastCorrectionDirection = {};
      if (prober) prober->ResetNormal();
    }
    auto unchanged = [&] {
      m_LastCorrectionDirection = {};
      return d;
    };
    if (!prober) return unchanged();
    Ptr<Collider> barrier;
    const std::optional<Vec2> found = prober->GetNormal(barrier);
    if (!found) return unchanged();
    const Vec2 n = *found;
    const Vec2 u = UnitOf(d);
    // Heading straight into the barrier favours neither side, so the velocity stays as it is.
    if ((-n - u).Length() < 1e-5f) return unchanged();
    // The right-hand angle is 90 degrees, so moving away from the barrier or along it needs no
    // correction. A zero velocity also leaves here, its angle being 0.
    if (AngleBetween(d, n) <= AngleBetween(n, {-n.y, n.x})) return unchanged();
    const Vec2 one{n.y, -n.x}, other{-n.y, n.x};
    // Takes the tangent nearer to the velocity. With d (3, -4) and n (0, 1), the angles are about
    // 53 degrees to (1, 0) and 127 to (-1, 0), so the slide goes right at full speed, (5, 0).
    const Vec2 t = AngleBetween(d, one) < AngleBetween(d, other) ? one : other;
    const float x = Snapped(d.x), y = Snapped(d.y), tx = Snapped(t.x), ty = Snapped(t.y);
    // Together the four cases hold when neither axis of the tangent runs the way d does.
    if ((x <= 0 && tx > 0 && y * ty <= 0) || (x >= 0 && tx < 0 && y * ty <= 0) || (y <= 0 && ty > 0 && x * tx <= 0) ||
        (y >= 0 && ty < 0 && x * tx <= 0))
      return unchanged();
    const Vec2 r = UnitOf(t) * d.Length();
    const Vec2 last = m_LastCorrectionDirection;
    // A slide that reverses on either axis, as from (5, 0) to (-3, 4), stops the body instead of
    // bouncing it between two walls. The last slide is kept, so the stop holds while the same
    // normal returns. Capsules are exempt.
    if (!Is<CapsuleCollider>(barrier) && (r.x * last.x < 0 || r.y * last.y < 0)) return {};
    m_LastCorrectionDirection = r;
    return r;
  }

 protected:
  void Initialize() override {
    Ptr<fight_scene::Fight> fight = Fight();
    Ptr<SceneObject> owner = fight ? fight->SceneObject() : nullptr;
    if (!owner) return;
    Ptr<PhysicsBody> body = FindBody(*this);
    if (!body) return;
    // Without its circle the body still walks, only with no probe to slide along walls.
    m_Rigidbody2D = body;
    Ptr<CircleCollider> circle = body->Owner()->FindInChildren<CircleCollider>(Inactive::Include);
    if (!circle) {
      Log::Error("{0}: {1} needs a circle collider, and the object has none", owner->Path(), Label());
      return;
    }
    // The unwidened radius, from which Update recomputes the reach at each change of speed.
    m_Radius = circle->Radius();
    Ptr<SceneObject> parent = body->Owner()->Parent();
    if (parent) m_BarrierProber2D = parent->FindInChildren<component::BarrierProber2D>(Inactive::Include);
    // A prober already under the parent is reused, even an inactive one.
    if (m_BarrierProber2D) return;
    Ptr<SceneObject> probe = SceneObject::Create("障碍探测器", parent);
    const Vec3 at = body->GetTransform()->Position();
    probe->GetTransform()->SetPosition({at.x, at.y, 0});
    probe->SetLayer(body->Owner()->Layer());
    Ptr<CircleCollider> reach = probe->AddComponent<CircleCollider>();
    reach->SetOffset(circle->Offset());
    reach->SetRadius(m_Radius + fight->Velocity() / 30 * 1.5f);
    Ptr<PhysicsBody> probeBody = probe->AddComponent<PhysicsBody>();
    probeBody->SetContinuous(true);
    probeBody->SetDrag(0);
    probeBody->SetFrozenRotation(true);
    m_BarrierProber2D = probe->AddComponent<component::BarrierProber2D>();
    Physics::SyncTransforms();
  }
  void Dispose() override {
    // A created probe hangs from the body's parent, not from the body, so it is destroyed through
    // its own object.
    if (Ptr<component::BarrierProber2D> prober = m_BarrierProber2D.Get()) DestroyNow(prober->Owner());
    m_Rigidbody2D.Reset();
    m_BarrierProber2D.Reset();
    m_LastCorrectionDirection = m_LastMoveDirection = {};
    m_Radius = m_LastVelocity = 0;
  }

 private:
  void StopBodies() {
    Ptr<PhysicsBody> body = m_Rigidbody2D.Get();
    if (!body) return;
    body->SetVelocity({});
    // The probe has its own velocity and would drift off the body if only the body stopped.
    if (Ptr<component::BarrierProber2D> prober = m_BarrierProber2D.Get())
      if (Ptr<PhysicsBody> probe = prober->Owner()->FindComponent<PhysicsBody>()) probe->SetVelocity(body->Velocity());
  }

  float m_Radius = 0;
  // The speed the probe's circle was last sized for.
  float m_LastVelocity = 0;
  Vec2 m_LastMoveDirection;
  // Zero while no slide is under way, which lets the first slide pass the reversal test.
  Vec2 m_LastCorrectionDirection;
  Weak<PhysicsBody> m_Rigidbody2D;
  Weak<component::BarrierProber2D> m_BarrierProber2D;
};

DESCRIBE(FightEffectMoveForPlayerControl2DOverlook, "Fight.Effect")
    .Menu("基础效果-移动[玩家]（2D俯视角）")
    .With(fight_scene::drawer::DisallowMultipleAttribute{});

}  // namespace fight_scene::effect
