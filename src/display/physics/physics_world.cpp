/*
 * Owns the solver's world and the lists of bodies, colliders and composites. A step syncs them,
 * sets the velocities, lets the solver run, writes the transforms back, and only then updates the
 * contacts and tells the listeners, who thus see the finished state. Queries sync first too. The
 * lists hold weak references, and Sync drops what is gone or no longer running.
 */
#include "display/physics/physics_world.h"

#include "display/physics/composite_collider.h"
#include "display/physics/solver.h"

namespace display {
namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
/// Anything shorter only looks for contacts.
constexpr float kShortestStep = 1e-6f;

struct PointQuery : b2QueryCallback {
  bool ReportFixture(b2Fixture* fixture) override {
    // The solver offers fixtures whose bounding box holds the point, so the exact shape is still
    // to be tested.
    if (fixture->TestPoint(point)) found.push_back(&ColliderOf(*fixture));
    return true;
  }

  b2Vec2 point;
  std::vector<Weak<Collider>> found;
};

}  // namespace

class PhysicsWorld::Filter : public b2ContactFilter {
  bool ShouldCollide(b2Fixture* first, b2Fixture* second) override {
    const Collider& a = ColliderOf(*first);
    const Collider& b = ColliderOf(*second);
    // Layers come first and hold for triggers as well. A trigger then passes whatever the types of
    // the bodies are.
    if (!Instance().LayersCollide(a.m_Layer, b.m_Layer)) return false;
    if (a.m_Trigger || b.m_Trigger) return true;
    // A sensor of a solid collider is the filling of an outline.
    if (first->IsSensor() || second->IsSensor()) return false;
    // To the solver a kinematic body is dynamic too, so contacts between two kinematic bodies, or
    // a kinematic and a static one, have to be refused here.
    return a.Mobility() == BodyType::Dynamic || b.Mobility() == BodyType::Dynamic;
  }
};

PhysicsWorld& PhysicsWorld::Instance() {
  // Never destroyed: components may outlive main.
  static PhysicsWorld& world = *new PhysicsWorld;
  return world;
}

PhysicsWorld::PhysicsWorld() : m_Filter(std::make_unique<Filter>()), m_World(std::make_unique<b2World>(b2Vec2_zero)) {
  m_World->SetContactFilter(m_Filter.get());
  // A sleeping body would not notice a static collider that is moved onto it.
  m_World->SetAllowSleeping(false);
}

void PhysicsWorld::Step(float seconds) {
  // m_Stepping stays set until the listeners have been told, so a handler that calls Step ends up
  // here.
  if (m_Stepping) throw Error("The physics cannot be stepped from inside a step");
  // A step of 1e-7 becomes 0: the solver then updates its contacts but moves nothing, and the
  // bodies are left alone.
  if (UsableMeasure(seconds, "time step") < kShortestStep) seconds = 0;
  ScopedValue stepping(m_Stepping, true);

  Sync();
  for (const Weak<PhysicsBody>& body : m_Bodies) {
    if (seconds > 0 && Moves(*body)) body->BeforeStep(seconds);
  }
  m_World->Step(seconds, kVelocityIterations, kPositionIterations);
  for (const Weak<PhysicsBody>& body : m_Bodies) {
    if (seconds > 0 && Moves(*body)) body->AfterStep();
  }
  m_Contacts.Update(m_World->GetContactList());
  m_Contacts.Deliver();
}

// The flag has to change together with the list: an entry dropped with m_Listed still set would be
// turned away by List when it is enabled again.
template <class T>
void PhysicsWorld::SyncRunning(std::vector<Weak<T>>& listed) {
  std::erase_if(listed, [](const Weak<T>& entry) {
    T* component = entry.Get();
    if (!component) return true;
    component->m_Listed = component->IsRunning();
    if (component->m_Listed) component->Sync();
    return !component->m_Listed;
  });
}

void PhysicsWorld::Sync() {
  // Bodies go first, because a change of type detaches their colliders, which must be synced after
  // that.
  SyncRunning(m_Bodies);
  SyncRunning(m_Colliders);
  SyncRunning(m_Composites);
}

std::vector<Ptr<Collider>> PhysicsWorld::CollidersAt(Vec2 point, uint32_t layerMask) {
  if (!IsUsableMeasure(point)) return {};
  Sync();
  PointQuery query;
  query.point = ToSolver(point);
  m_World->QueryAABB(&query, {query.point, query.point});

  const auto id = [](Ptr<Collider> collider) { return collider->Id(); };
  std::vector<Ptr<Collider>> found(query.found.begin(), query.found.end());
  // For layer 3 the mask 1000 is shifted to 1, and the collider stays.
  std::erase_if(found, [&](Ptr<Collider> collider) { return (layerMask >> collider->m_Layer & 1) == 0; });
  // A collider is found once for each of its fixtures at the point. Sorting by id puts these side
  // by side for unique, and gives the promised order.
  std::ranges::sort(found, {}, id);
  found.erase(std::ranges::unique(found, {}, id).begin(), found.end());
  return found;
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
  if (LayersCollide(a, b) == collide) return;
  // Kept in both directions, so that the order of the two layers does not matter.
  m_Ignored[a][b] = m_Ignored[b][a] = !collide;
  for (const auto* listed : {&m_Colliders, &m_Composites}) {
    for (const Weak<Collider>& collider : *listed) {
      // The solver asks the filter when a contact begins, not at each step, so existing contacts
      // would keep the old answer. Invalidating layer `a` is enough, since every pair concerned
      // has a collider on it.
      if (collider && collider->m_Layer == a) collider->Invalidate();
    }
  }
}

void PhysicsWorld::List(PhysicsBody& body) {
  // The flag keeps a body that is disabled and enabled between two syncs from being listed twice.
  if (!std::exchange(body.m_Listed, true)) m_Bodies.push_back(&body);
}

void PhysicsWorld::List(Collider& collider) {
  if (std::exchange(collider.m_Listed, true)) return;
  (Is<CompositeCollider>(&collider) ? m_Composites : m_Colliders).push_back(&collider);
}

b2Body* PhysicsWorld::NewHandle() {
  const b2BodyDef definition;
  return m_World->CreateBody(&definition);
}

void PhysicsWorld::DeleteHandle(b2Body* handle) { m_World->DestroyBody(handle); }

}  // namespace display
