#pragma once

#include "display/common.h"
#include "display/physics/contact_table.h"

class b2World;

namespace display {

/// What is behind Physics. The components hold the truth; the solver's world is a copy, brought up to date by Sync.
class PhysicsWorld {
 public:
  static PhysicsWorld& Instance();

  void Step(float seconds);
  void Sync();
  std::vector<Ptr<Collider>> CollidersAt(Vec2 point, uint32_t layerMask);

  bool LayersCollide(int a, int b) const { return !At(At(m_Ignored, a), b); }
  void SetLayersCollide(int a, int b, bool collide);

  /// Both stay listed for as long as they are running.
  void List(PhysicsBody& body);
  void List(Collider& collider);

  /// A static body without fixtures.
  b2Body* NewHandle();
  void DeleteHandle(b2Body* handle);
  ContactTable& Contacts() { return m_Contacts; }

 private:
  class Filter;

  PhysicsWorld();

  template <class T>
  static void SyncRunning(std::vector<Weak<T>>& listed);
  static bool Moves(const PhysicsBody& body) { return body.m_Simulated && body.m_Type != BodyType::Static; }

  std::unique_ptr<Filter> m_Filter;
  std::unique_ptr<b2World> m_World;
  std::vector<Weak<PhysicsBody>> m_Bodies;
  std::vector<Weak<Collider>> m_Colliders;
  /// Kept apart, since they are made from the others.
  std::vector<Weak<Collider>> m_Composites;
  ContactTable m_Contacts;
  std::array<std::array<bool, Layers::kCount>, Layers::kCount> m_Ignored{};
  bool m_Stepping = false;
};

}  // namespace display
