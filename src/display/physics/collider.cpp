/*
 * Ties a collider to the physics solver and answers what it touches. Changes only mark it stale;
 * Sync later decides whether it has to attach again, can just move its own handle, or needs
 * nothing. Attach builds the fixtures on the nearest enabled body, on a handle of its own when
 * there is none, or lends the shape to a composite, and Detach undoes whichever it was. The
 * contact queries read m_Pairs and change nothing.
 */
#include "display/physics/collider.h"

#include "display/physics/composite_collider.h"
#include "display/physics/solver.h"

namespace display {
namespace {

/// Far from the origin, rounding alone makes a child seem to shift on its moving body.
bool IsSamePlacement(const Affine& a, const Affine& b) {
  // Compares squared lengths, which saves the root: origins less than 0.002 apart count as the
  // same.
  const auto near = [](Vec3 p, Vec3 q, float limit) { return (p - q).XY().LengthSquared() < limit * limit; };
  return near(a.x, b.x, 1e-4f) && near(a.y, b.y, 1e-4f) && near(a.origin, b.origin, 2e-3f);
}

}  // namespace

DESCRIBE(ColliderSurface, "Engine").Field(FIELD(friction)).Field(FIELD(bounciness));
DESCRIBE(Collider, "Engine")
    .Field(FIELD_AS(m_Trigger, "trigger"))
    .Field(FIELD_AS(m_Offset, "offset"))
    .Field(FIELD_AS(m_Surface, "surface"))
    .Field(FIELD_AS(m_UsedByComposite, "usedByComposite"))
    .Field(FIELD_AS(m_UsedByEffector, "usedByEffector"));

Ptr<PhysicsBody> Collider::AttachedBody() const {
  for (Ptr<PhysicsBody> body : FindAllInParents<PhysicsBody>(Inactive::Include)) {
    if (body->Enabled()) return body;
  }
  return nullptr;
}

ColliderShape Collider::ShapeIn(const Affine& space) const {
  return MakeShape(space * Affine{.origin = ToVec3(m_Offset)});
}

std::vector<Ptr<Collider>> Collider::Contacts() const {
  std::vector<Ptr<Collider>> contacts;
  for (const ContactPair* pair : m_Pairs) {
    if (pair->touching) contacts.push_back(pair->OtherThan(*this));
  }
  return contacts;
}

bool Collider::IsTouching(Ptr<const Collider> other) const {
  return std::ranges::any_of(
      m_Pairs, [&](const ContactPair* pair) { return pair->touching && Same(pair->OtherThan(*this), other); });
}

std::vector<ContactPoint> Collider::ContactPoints() const {
  std::vector<ContactPoint> points;
  for (const ContactPair* pair : m_Pairs) {
    const bool isFirst = Same(pair->colliders[0], this);
    // A pair keeps one normal for both colliders, so the first of the two sees it reversed.
    for (const auto& [point, normal] : pair->points) {
      points.push_back({pair->OtherThan(*this), point, isFirst ? -normal : normal});
    }
  }
  return points;
}

void Collider::OnEnabled() {
  Invalidate();
  PhysicsWorld::Instance().List(*this);
}

void Collider::OnDisabled() {
  Detach();
  PhysicsWorld::Instance().Contacts().EndAllOf(*this);
}

void Collider::Sync() {
  if (m_Stale || m_Layer != Owner()->Layer()) return Attach();
  if (m_Body && !m_Body->m_Simulated) return;

  const Transform& transform = *GetTransform();
  // The version is stored and compared in one step, so an unmoved transform ends here.
  if (const uint32_t version = transform.WorldVersion(); std::exchange(m_SeenVersion, version) == version) return;
  if (m_OwnHandle) PlaceAt(*m_OwnHandle, transform);
  // A child carried along by its body has a new world position but the same placement on the body,
  // and keeps its fixtures. A change of its own, such as a new scale, builds them again.
  if (!IsSamePlacement(Placement(), m_Placement)) Attach();
}

Affine Collider::Placement() const {
  const b2Transform& pose = Handle().GetTransform();
  const Affine& toWorld = GetTransform()->LocalToWorld();
  // Turns a world vector back by the body's rotation. With the body at (5, 0) under a quarter turn
  // and the collider at (5, 2), the difference (0, 2) becomes (2, 0).
  const auto unturned = [&](Vec2 vector) { return ToVec3(FromSolver(b2MulT(pose.q, ToSolver(vector)))); };
  return {.x = unturned(toWorld.x.XY()),
          .y = unturned(toWorld.y.XY()),
          .origin = unturned(toWorld.origin.XY() - FromSolver(pose.p))};
}

void Collider::Attach() {
  Detach();
  const Ptr<PhysicsBody> body = AttachedBody();
  // Detach has left the collider stale, so the next Sync tries again.
  if (body && !body->m_Handle) return;  // it is about to run

  m_Body = body;
  if (body) {
    // Comes before Placement is taken, which reads the handle's pose.
    body->SyncPose();
  } else {
    m_OwnHandle = PhysicsWorld::Instance().NewHandle();
    PlaceAt(*m_OwnHandle, *GetTransform());
  }
  m_Layer = Owner()->Layer();
  m_SeenVersion = GetTransform()->WorldVersion();
  m_Placement = Placement();

  const auto composite = body && UsedByComposite() ? body->FindComponent<CompositeCollider>() : nullptr;
  if (composite) {
    m_Composite = composite;
    // The composite has to rebuild with this shape in it; the collider adds no fixtures itself.
    composite->Invalidate();
  } else {
    m_Fixtures = AddFixtures(Handle(), *this, ShapeIn(m_Placement));
    if (body) body->m_MassStale = true;
  }
  // Cleared last, because Detach above sets it.
  m_Stale = false;
}

void Collider::Detach() {
  // Newest first, which is where the solver's list finds them at once.
  for (; !m_Fixtures.empty(); m_Fixtures.pop_back()) Handle().DestroyFixture(m_Fixtures.back());
  if (m_OwnHandle) PhysicsWorld::Instance().DeleteHandle(std::exchange(m_OwnHandle, nullptr));
  if (m_Body) m_Body->m_MassStale = true;
  if (m_Composite) std::exchange(m_Composite, nullptr)->Invalidate();
  Invalidate();
}

}  // namespace display
