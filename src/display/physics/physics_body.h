#pragma once

#include "base/object/change.h"
#include "display/common.h"
#include "display/physics/shape.h"
#include "engine/scene/scene_object.h"

class b2Body;

namespace display {

enum class BodyType {
  /// Moved by its velocity, and stopped and pushed by solid colliders.
  Dynamic,
  /// Moved by its velocity alone. It pushes dynamic bodies, and sets off triggers.
  Kinematic,
  Static,
};

/// Makes the colliders on its object and below move as one. Writing the transform moves the body there at once, through
/// whatever is in the way. Setters throw for what is not a usable number.
class PhysicsBody : public Component {
  REFLECTED(PhysicsBody);

 public:
  BodyType Type() const { return m_Type; }
  void SetType(BodyType type) { m_Stale |= Change(m_Type, type); }
  /// When off, the body stands still and its colliders touch nothing. Costs nothing until the next step.
  bool Simulated() const { return m_Simulated; }
  void SetSimulated(bool simulated) { m_Simulated = simulated; }

  Vec2 Position() const { return GetTransform()->Position().XY(); }
  /// World units a second.
  Vec2 Velocity() const { return m_Velocity; }
  void SetVelocity(Vec2 velocity) { m_Velocity = UsableMeasure(velocity, "velocity"); }
  /// In the next step the body heads for `position`, colliding on the way, and then has its velocity back.
  void MoveTo(Vec2 position) { m_Destination = UsableMeasure(position, "position"); }

  /// The share of its velocity that a dynamic body loses in a second, roughly.
  float Drag() const { return m_Drag; }
  void SetDrag(float drag) { m_Stale |= Change(m_Drag, UsableMeasure(drag, "drag")); }
  /// With 0, the mass is the area of its colliders.
  void SetMass(float mass) { m_Stale |= Change(m_Mass, UsableMeasure(mass, "mass")); }
  void SetFrozenRotation(bool frozen) { m_Stale |= Change(m_FrozenRotation, frozen); }
  /// Whether it is also kept from passing through moving bodies. No body passes through static ones.
  bool Continuous() const { return m_Continuous; }
  void SetContinuous(bool continuous) { m_Stale |= Change(m_Continuous, continuous); }

 private:
  friend class Collider;
  friend class PhysicsWorld;

  void OnEnabled() override;
  void OnDisabled() override;
  void OnFieldsChanged() override { m_Stale = true; }

  void Sync();
  void SyncPose();
  void ApplySettings();
  void ApplyMass();
  void DetachColliders();
  void BeforeStep(float seconds);
  void AfterStep();

  BodyType m_Type = BodyType::Dynamic;
  bool m_Simulated = true;
  float m_Drag = 0;
  float m_Mass = 1;
  bool m_FrozenRotation = true;
  bool m_Continuous = false;

  Vec2 m_Velocity;
  std::optional<Vec2> m_Destination;

  /// There while the component is running.
  b2Body* m_Handle = nullptr;
  BodyType m_AppliedType = BodyType::Static;
  bool m_Listed = false;
  bool m_Stale = true;
  bool m_MassStale = true;
  std::optional<uint32_t> m_SeenVersion;
  Vec2 m_PositionBeforeStep;
};

}  // namespace display
