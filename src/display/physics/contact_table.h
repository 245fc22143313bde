#pragma once

#include "display/common.h"
#include "display/physics/collider.h"

class b2Contact;

namespace display {

/// Two colliders from their first touch until their exit has been delivered, however many pieces each is made of.
struct ContactPair : RefCounted {
  struct Point {
    Vec2 point;
    /// From the first collider to the second.
    Vec2 normal;
  };

  Ptr<Collider> OtherThan(const Collider& own) const { return colliders[Same(colliders[0], &own)]; }

  std::array<Ref<Collider>, 2> colliders;
  bool isTrigger = false;
  bool touching = false;
  bool ended = false;
  /// For each side, whether its listeners have had the enter and are owed the exit.
  std::array<bool, 2> entered{};
  std::vector<Point> points;
};

/// Turns the solver's contacts between fixtures into events between colliders. It compares one step with the one
/// before, so a collider can be rebuilt in between without anybody noticing.
class ContactTable {
 public:
  /// `first` starts the solver's list.
  void Update(b2Contact* first);
  /// Exits first; then enters and stays, oldest contact first.
  void Deliver();
  void EndAllOf(Collider& collider);

 private:
  enum class Moment { Enter, Stay, Exit };

  ContactPair& PairOf(Collider& a, Collider& b);
  void End(Ref<ContactPair> pair);
  void Tell(ContactPair& pair, int side, Moment moment);
  void CollectListeners(const SceneObject& object);

  std::vector<Ref<ContactPair>> m_Pairs;
  /// A stack, since a listener may cause further events.
  std::vector<std::pair<Weak<Component>, ContactListener*>> m_Listeners;
};

}  // namespace display
