/*
 * Keeps a solver body and a scene object in agreement. Before a step, Sync hands over changed
 * settings and a changed transform, and BeforeStep sets the mass and velocity; AfterStep writes
 * the result back to the transform. Setters only store values and raise m_Stale, so several
 * changes are applied together in the next Sync. The handle exists from OnEnabled to OnDisabled.
 */
#include "display/physics/physics_body.h"

#include "display/physics/solver.h"

namespace display {
namespace {

/// Box2D finds no contacts unless one body is dynamic, so a kinematic body is a dynamic one too heavy to be pushed.
constexpr float kKinematicMass = 1e9f;
// Keeps the mass above 0, which Box2D would replace by 1.
constexpr float kLeastMass = 1e-4f;

}  // namespace

DESCRIBE_ENUM(BodyType, "Engine", Dynamic, Kinematic, Static);
DESCRIBE(PhysicsBody, "Engine")
    .With(OnePerObject{})
    .Field(FIELD_AS(m_Type, "bodyType"))
    .Field(FIELD_AS(m_Simulated, "simulated"))
    .Field(FIELD_AS(m_Drag, "drag"))
    .Field(FIELD_AS(m_Mass, "mass"))
    .Field(FIELD_AS(m_FrozenRotation, "frozenRotation"))
    .Field(FIELD_AS(m_Continuous, "continuous"));

void PhysicsBody::OnEnabled() {
  PhysicsWorld& world = PhysicsWorld::Instance();
  m_Handle = world.NewHandle();
  // The new handle is a static body at the origin, so both the settings and the pose have to count
  // as not yet applied.
  m_Stale = true;
  m_SeenVersion.reset();
  world.List(*this);
  for (Ptr<Collider> collider : FindAllInChildren<Collider>()) collider->Invalidate();
}

void PhysicsBody::OnDisabled() {
  for (Ptr<Collider> collider : FindAllInChildren<Collider>(Inactive::Include)) collider->Invalidate();
  // Destroying the handle destroys its fixtures too, so the colliders must let go of them first.
  DetachColliders();
  PhysicsWorld::Instance().DeleteHandle(std::exchange(m_Handle, nullptr));
  m_Destination.reset();
}

// Reads the head of the list again each time, as one collider may own several fixtures. Detach has
// to remove the fixture, or the loop would not end.
void PhysicsBody::DetachColliders() {
  while (b2Fixture* fixture = m_Handle->GetFixtureList()) ColliderOf(*fixture).Detach();
}

void PhysicsBody::Sync() {
  if (std::exchange(m_Stale, false)) ApplySettings();
  // A body that is not simulated does not follow its transform. It catches up when switched on
  // again, before it is enabled, so that it does not touch anything at its old place.
  if (m_Simulated) SyncPose();
  if (m_Handle->IsEnabled() != m_Simulated) m_Handle->SetEnabled(m_Simulated);
}

void PhysicsBody::SyncPose() {
  const Transform& transform = *GetTransform();
  const uint32_t version = transform.WorldVersion();
  // An empty m_SeenVersion differs from every version, so the first call places the body.
  if (std::exchange(m_SeenVersion, version) != version) PlaceAt(*m_Handle, transform);
}

void PhysicsBody::ApplySettings() {
  // What its colliders are made of, and what they may touch, depends on the type.
  if (std::exchange(m_AppliedType, m_Type) != m_Type) DetachColliders();
  const bool dynamic = m_Type == BodyType::Dynamic;
  m_Handle->SetType(m_Type == BodyType::Static ? b2_staticBody : b2_dynamicBody);
  m_Handle->SetFixedRotation(m_FrozenRotation || !dynamic);
  m_Handle->SetBullet(m_Continuous && dynamic);
  // The mass has to wait for BeforeStep: bodies are synced before colliders, so the fixtures it is
  // computed from may not be there yet.
  m_MassStale = true;
}

void PhysicsBody::ApplyMass() {
  m_Handle->ResetMassData();
  b2MassData data;
  m_Handle->GetMassData(&data);
  const float wanted = m_Type == BodyType::Kinematic ? kKinematicMass : m_Mass > 0 ? m_Mass : data.mass;
  const float mass = Clamp(wanted, kLeastMass, kKinematicMass);
  // The inertia is scaled along with the mass: if the fixtures give mass 4 and inertia 8, a wanted
  // mass of 1 gives inertia 2. It is 0 for a body that cannot turn or has no mass from its
  // fixtures.
  data.I = data.mass > 0 && !m_Handle->IsFixedRotation() ? data.I * mass / data.mass : 0;
  data.mass = mass;
  m_Handle->SetMassData(&data);
}

void PhysicsBody::BeforeStep(float seconds) {
  // Taken before any jump towards the destination, so that AfterStep counts the jump as movement.
  m_PositionBeforeStep = FromSolver(m_Handle->GetPosition());
  if (std::exchange(m_MassStale, false)) ApplyMass();
  // Damping would make a body that is sent somewhere fall short of its destination.
  const bool dragged = m_Type == BodyType::Dynamic && m_Drag > 0 && !m_Destination;
  m_Handle->SetLinearDamping(dragged ? m_Drag : 0);
  if (!m_Destination) return m_Handle->SetLinearVelocity(ToSolver(m_Velocity));

  // The solver moves a body only so far in a step; it skips the start of a longer way.
  const Vec2 way = *m_Destination - FromSolver(m_Handle->GetPosition());
  // If the limit were 2, a way of 5 would start with a jump of 3, and the last 2 would be
  // travelled at the speed that covers them in this step.
  const Vec2 lastLeg = way.Limited(b2_maxTranslation);
  if (lastLeg != way) m_Handle->SetTransform(ToSolver(*m_Destination - lastLeg), m_Handle->GetAngle());
  m_Handle->SetLinearVelocity(ToSolver(lastLeg / seconds));
}

void PhysicsBody::AfterStep() {
  const bool wasSent = std::exchange(m_Destination, std::nullopt).has_value();
  // After MoveTo the solver's velocity is only that of the trip, so the earlier one is kept.
  if (m_Type == BodyType::Dynamic && !wasSent) m_Velocity = FromSolver(m_Handle->GetLinearVelocity());

  const Vec2 position = FromSolver(m_Handle->GetPosition());
  const bool turns = !m_Handle->IsFixedRotation();
  // A body that stayed in place leaves its transform, and so its version, alone.
  if (!turns && Identical(position, m_PositionBeforeStep)) return;

  Transform& transform = *GetTransform();
  transform.SetPosition(ToVec3(position, transform.Position().z));
  if (turns) {
    const Vec3 angles = transform.Angles();
    transform.SetAngles({angles.x, angles.y, m_Handle->GetAngle() * kDegreesPerRadian});
  }
  // Marks this write as seen; otherwise the next Sync would take it for a move from outside and
  // place the body again.
  m_SeenVersion = transform.WorldVersion();
}

}  // namespace display
